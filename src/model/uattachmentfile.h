// Files taken into a notebook and given back out of it.
#pragma once

#include "crypto/usecrets.h"

#include <cstddef>
#include <stdexcept>
#include <string>

// A file larger than the most an attachment may hold. Its message is English; Size() and Limit() let a window
// say it in the user's language.
class EAttachmentTooLarge : public std::runtime_error {
public:
    EAttachmentTooLarge(const std::string& fileName, std::size_t size, std::size_t limit);
    [[nodiscard]] std::size_t Size() const noexcept { return FSize; }
    [[nodiscard]] std::size_t Limit() const noexcept { return FLimit; }

private:
    std::size_t FSize;
    std::size_t FLimit;
};

// The bytes of fileName, to become an attachment: refused with EAttachmentTooLarge before anything is read when
// the file says it is larger than maxBytes, and as soon as more arrives from one that grows or streams. Raises
// ESystemFailure (core/usystemfailure.h) when it cannot be read.
[[nodiscard]] TSecretString ReadAttachmentFile(const std::string& fileName, std::size_t maxBytes);

// The most an attachment may hold by the setting attachment.max.mib: mebibytes, capped at
// kMaxAttachmentBytesEver.
[[nodiscard]] std::size_t AttachmentLimitBytes(long long mebibytes);
