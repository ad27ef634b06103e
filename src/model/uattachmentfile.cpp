/*
 * Reads a file into secret memory to become an attachment, refusing it as soon as its reported
 * size or the bytes that arrive pass the limit. Maps the attachment size setting to a byte limit.
 */
#include "model/uattachmentfile.h"

#include "core/ufileio.h"
#include "model/uattachment.h"

#include <algorithm>

EAttachmentTooLarge::EAttachmentTooLarge(const std::string& fileName, std::size_t size, std::size_t limit)
    : std::runtime_error("The file \"" + fileName + "\" is larger than " + std::to_string(limit >> 20) +
                         " MiB, the most an attachment may hold"),
      FSize(size), FLimit(limit) {}

TSecretString ReadAttachmentFile(const std::string& fileName, std::size_t maxBytes) {
    TSecretString bytes;
    ReadFileInPieces(fileName, kFilePieceBytes, [&](std::string_view piece, std::uint64_t fileSize) {
        if (fileSize > maxBytes)
            throw EAttachmentTooLarge(fileName, static_cast<std::size_t>(fileSize), maxBytes);
        if (bytes.Empty() && fileSize > 0)
            bytes.Reserve(static_cast<std::size_t>(fileSize));
        // Compared as a remainder, so the sum cannot overflow; bytes.Size() never exceeds maxBytes
        // here.
        if (piece.size() > maxBytes - bytes.Size())
            throw EAttachmentTooLarge(fileName, bytes.Size() + piece.size(), maxBytes);
        bytes.Append(piece);
        return true;
    });
    return bytes;
}

std::size_t AttachmentLimitBytes(long long mebibytes) {
    const long long most = static_cast<long long>(kMaxAttachmentBytesEver >> 20);
    // Clamps to 1 through 1024 MiB before shifting: 0 gives 1 MiB, 5000 gives 1024 MiB.
    return static_cast<std::size_t>(std::clamp(mebibytes, 1LL, most)) << 20;
}
