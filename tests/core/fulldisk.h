// A disk that fills up, for the tests that prove a failed save leaves the old file intact: while a TFullDisk
// lives, the program's file writes stop after the given number of bytes with "No space left on device".
#pragma once

#include "core/ufileio.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include <unistd.h>

class TFullDisk {
public:
    explicit TFullDisk(std::size_t bytesLeft) : FBefore(SetFileWriter(&Write)) { BytesLeft = bytesLeft; }
    ~TFullDisk() { SetFileWriter(FBefore); }
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;

private:
    static long long Write(int fd, const char* data, std::size_t size) {
        if (BytesLeft == 0) {
            errno = ENOSPC;
            return -1;
        }
        const ssize_t put = ::write(fd, data, std::min(size, BytesLeft));
        if (put > 0)
            BytesLeft -= static_cast<std::size_t>(put);
        return put;
    }

    static inline std::size_t BytesLeft = 0;
    TFileWriter FBefore;
};
