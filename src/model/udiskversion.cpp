/*
 * Builds TDiskVersion fingerprints. TDiskVersionReader takes bytes in pieces, keeps the first
 * kDiskVersionEdge bytes as the head and a bounded tail, and Finish hashes the size, head and tail
 * with SHA-256 and adds the file's modification time. ReadDiskVersion reads only the head and tail
 * from disk and uses SkipTo to count the middle. DiskVersionOf feeds a whole string, and
 * ChangedOnDisk compares contents only.
 */
#include "model/udiskversion.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {
// 0 when the time cannot be read; the time is only shown and never compared.
std::int64_t ModifiedNsOf(const std::string& fileName) {
    std::error_code error;
    const auto modified = fs::last_write_time(fs::path(fileName), error);
    if (error)
        return 0;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
}

bool IsFile(const std::string& fileName) {
    std::error_code error;
    return fs::is_regular_file(fs::path(fileName), error);
}
} // namespace

void TDiskVersionReader::Feed(std::string_view piece) {
    FSize += piece.size();
    // The head fills first. For example, with 61440 head bytes and a 10000-byte piece, 4096 go to
    // the head and 5904 to the tail.
    const std::size_t toHead = std::min(piece.size(), kDiskVersionEdge - FHead.size());
    FHead.append(piece.substr(0, toHead));
    piece.remove_prefix(toHead);
    // A remainder at least kDiskVersionEdge long already holds the whole tail, so it replaces what
    // was kept.
    if (piece.size() >= kDiskVersionEdge) {
        FTail.assign(piece.substr(piece.size() - kDiskVersionEdge));
        return;
    }
    FTail.append(piece);
    // Trimmed only now and then, so that small pieces do not move the tail every time.
    if (FTail.size() > 2 * kDiskVersionEdge)
        FTail.erase(0, FTail.size() - kDiskVersionEdge);
}

void TDiskVersionReader::SkipTo(std::uint64_t offset) {
    // Only moves forward, and an offset at or below the count changes nothing. The kept tail is
    // dropped because the skipped bytes come after it.
    if (offset > FSize) {
        FTail.clear();
        FSize = offset;
    }
}

TDiskVersion TDiskVersionReader::Finish(const std::string& fileName) {
    // The last kDiskVersionEdge bytes of the tail, or all of it when shorter.
    const std::string_view tail =
        std::string_view(FTail).substr(FTail.size() - std::min(FTail.size(), kDiskVersionEdge));
    TSHA256Context context;
    SHA256_Init(context);
    // The size is hashed first, so files whose head and tail bytes match but whose lengths differ
    // still hash differently.
    const std::string size = std::to_string(FSize) + '\n';
    for (const std::string_view part : {std::string_view(size), std::string_view(FHead), tail})
        SHA256_Update(context, reinterpret_cast<const std::uint8_t*>(part.data()),
                      static_cast<std::uint32_t>(part.size()));
    TDiskVersion version;
    version.Exists = true;
    version.Size = FSize;
    SHA256_Final(context, version.Hash);
    version.ModifiedNs = ModifiedNsOf(fileName);
    return version;
}

TDiskVersion DiskVersionOf(const std::string& fileName, const std::string& contents) {
    TDiskVersionReader reader;
    reader.Feed(contents);
    return reader.Finish(fileName);
}

TDiskVersion ReadDiskVersion(const std::string& fileName) {
    // With no regular file there, the default version is returned, with Exists false.
    if (!IsFile(fileName))
        return {};
    std::ifstream file(fileName, std::ios::binary);
    if (!file)
        throw std::runtime_error("Cannot read " + fileName);
    file.seekg(0, std::ios::end);
    const auto end = static_cast<std::uint64_t>(file.tellg());
    file.seekg(0, std::ios::beg);
    TDiskVersionReader reader;
    std::string piece(kDiskVersionEdge, '\0');
    // The head, then the tail, fed as if the middle had been read too.
    const auto feed = [&](std::uint64_t from, std::size_t count) {
        file.seekg(static_cast<std::streamoff>(from));
        piece.resize(count);
        if (count > 0 && !file.read(piece.data(), static_cast<std::streamsize>(count)))
            throw std::runtime_error("Cannot read " + fileName);
        reader.Feed(piece);
    };
    // For 200000 bytes: head 65536, tailStart 134464, and 65536 tail bytes fed. For 102400 bytes:
    // tailStart is max(65536, 36864) = 65536, so the head and tail never overlap.
    const std::uint64_t head = std::min<std::uint64_t>(end, kDiskVersionEdge);
    feed(0, static_cast<std::size_t>(head));
    const std::uint64_t tailStart = std::max<std::uint64_t>(head, end - std::min<std::uint64_t>(end, kDiskVersionEdge));
    reader.SkipTo(tailStart);
    feed(tailStart, static_cast<std::size_t>(end - tailStart));
    return reader.Finish(fileName);
}

bool ChangedOnDisk(const std::string& fileName, const TDiskVersion& known) {
    const TDiskVersion now = ReadDiskVersion(fileName);
    // A file that is missing now gives false.
    return now.Exists && !now.SameContent(known);
}
