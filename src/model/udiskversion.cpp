#include "model/udiskversion.h"

#include "settings/ufileio.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
// Small enough to stay in the cache between the read and the hash.
constexpr std::size_t kReadPiece = 64 * 1024;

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

TDiskVersionReader::TDiskVersionReader() {
    SHA256_Init(FContext);
}

void TDiskVersionReader::Feed(std::string_view piece) {
    constexpr std::size_t Chunk = std::size_t{1} << 30;
    for (std::size_t done = 0; done < piece.size(); done += Chunk) {
        const std::size_t take = std::min(Chunk, piece.size() - done);
        SHA256_Update(FContext, reinterpret_cast<const std::uint8_t*>(piece.data() + done),
                      static_cast<std::uint32_t>(take));
    }
    FSize += piece.size();
}

TDiskVersion TDiskVersionReader::Finish(const std::string& fileName) {
    TDiskVersion version;
    version.Exists = true;
    version.Size = FSize;
    SHA256_Final(FContext, version.Hash);
    version.ModifiedNs = ModifiedNsOf(fileName);
    return version;
}

TDiskVersion DiskVersionOf(const std::string& fileName, const std::string& contents) {
    TDiskVersionReader reader;
    reader.Feed(contents);
    return reader.Finish(fileName);
}

TDiskVersion ReadDiskVersion(const std::string& fileName) {
    if (!IsFile(fileName))
        return {};
    TDiskVersionReader reader;
    ReadFileInPieces(fileName, kReadPiece, [&reader](std::string_view piece, std::uint64_t) {
        reader.Feed(piece);
        return true;
    });
    return reader.Finish(fileName);
}

bool ChangedOnDisk(const std::string& fileName, const TDiskVersion& known) {
    const TDiskVersion now = ReadDiskVersion(fileName);
    return now.Exists && !now.SameContent(known);
}
