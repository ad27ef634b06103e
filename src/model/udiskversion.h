// What a document file was on the disk when it was last read or written, so that a later write can tell
// whether another program has replaced it meanwhile.
#pragma once

#include "crypto/ulockleafcrypto.h"

#include <cstdint>
#include <string>
#include <string_view>

struct TDiskVersion {
    bool Exists = false;
    std::uint64_t Size = 0;
    std::int64_t ModifiedNs = 0; // as the file system reports it; only shown, never trusted alone
    TSHA256Digest Hash{};        // of the file's first and last bytes, see TDiskVersionReader

    // Same bytes: the time alone does not count, as sync tools touch files they did not change.
    [[nodiscard]] bool SameContent(const TDiskVersion& other) const {
        return Exists == other.Exists && Size == other.Size && Hash == other.Hash;
    }
};

// Takes a file's version from its bytes as they are read piece by piece, so that nobody has to hold them whole.
// The hash covers the size and the first and last kDiskVersionEdge bytes (all of a smaller file): a document's
// salt and nonce, fresh for every save, lie in its first bytes and the tag over all its ciphertext in its last,
// so two readable documents that differ anywhere differ there. The middle of a large document is never read
// again to tell whether another program has replaced it.
inline constexpr std::size_t kDiskVersionEdge = 64 * 1024;

class TDiskVersionReader {
public:
    void Feed(std::string_view piece);
    // Counts the bytes up to offset as fed, for a reader that skips the middle the hash does not cover. Only after
    // the head.
    void SkipTo(std::uint64_t offset);
    // The version of fileName whose bytes were fed.
    [[nodiscard]] TDiskVersion Finish(const std::string& fileName);

private:
    std::string FHead; // the first kDiskVersionEdge bytes
    std::string FTail; // the last bytes after the head, at most 2 * kDiskVersionEdge of them
    std::uint64_t FSize = 0;
};

// The version of fileName whose bytes are contents (read or written just now).
[[nodiscard]] TDiskVersion DiskVersionOf(const std::string& fileName, const std::string& contents);
// The version on the disk now; Exists is false when there is no file. Raises std::runtime_error when the
// file exists but cannot be read.
[[nodiscard]] TDiskVersion ReadDiskVersion(const std::string& fileName);
// Whether fileName is no longer the version known. A file that has disappeared counts as unchanged: writing it
// loses nothing.
[[nodiscard]] bool ChangedOnDisk(const std::string& fileName, const TDiskVersion& known);
