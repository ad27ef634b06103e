#include "model/udiskversion.h"

#include "settings/ufileio.h"

#include <chrono>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
TSHA256Digest HashOf(const std::string& bytes) {
    TSHA256Context context;
    SHA256_Init(context);
    constexpr std::size_t Chunk = std::size_t{1} << 30;
    for (std::size_t done = 0; done < bytes.size(); done += Chunk) {
        const std::size_t take = std::min(Chunk, bytes.size() - done);
        SHA256_Update(context, reinterpret_cast<const std::uint8_t*>(bytes.data() + done),
                      static_cast<std::uint32_t>(take));
    }
    TSHA256Digest digest{};
    SHA256_Final(context, digest);
    return digest;
}

bool IsFile(const std::string& fileName) {
    std::error_code error;
    return fs::is_regular_file(fs::path(fileName), error);
}
} // namespace

TDiskVersion DiskVersionOf(const std::string& fileName, const std::string& contents) {
    TDiskVersion version;
    version.Exists = true;
    version.Size = contents.size();
    version.Hash = HashOf(contents);
    std::error_code error;
    const auto modified = fs::last_write_time(fs::path(fileName), error);
    if (!error)
        version.ModifiedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
    return version;
}

TDiskVersion ReadDiskVersion(const std::string& fileName) {
    if (!IsFile(fileName))
        return {};
    return DiskVersionOf(fileName, ReadWholeFile(fileName));
}

bool ChangedOnDisk(const std::string& fileName, const TDiskVersion& known) {
    const TDiskVersion now = ReadDiskVersion(fileName);
    return now.Exists && !now.SameContent(known);
}
