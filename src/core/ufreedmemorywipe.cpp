#include "core/ufreedmemorywipe.h"

#include <array>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#define LOCKLEAF_GLIBC_HEAP 1
#endif

void WipeFreedHeapBlocks() {
#if defined(LOCKLEAF_GLIBC_HEAP)
    // glibc fills a freed block with this byte and a new one with its complement.
    constexpr int kFreedByte = 0x5a;
    if (std::getenv("MALLOC_PERTURB_") == nullptr)
        mallopt(M_PERTURB, kFreedByte);
#endif
}

void WipeThreadHeapCache() {
#if defined(LOCKLEAF_GLIBC_HEAP)
    // The cache keeps the last few freed blocks of each small size. Taking as many blocks of each size as it can
    // hold empties it; they are wiped and freed again.
    constexpr std::size_t kLargestCachedRequest = 1032; // the largest block size glibc caches, less its header
    constexpr std::size_t kBlocksPerSize = 16;          // glibc caches 7 of each size unless told otherwise
    std::array<void*, kBlocksPerSize> blocks{};
    for (std::size_t request = 24; request <= kLargestCachedRequest; request += 16) {
        for (void*& block : blocks) {
            block = std::malloc(request);
            if (block != nullptr)
                explicit_bzero(block, malloc_usable_size(block));
        }
        for (void* block : blocks)
            std::free(block);
    }
    malloc_trim(0);
#endif
}

void GiveFreeHeapPagesBack() {
#if defined(LOCKLEAF_GLIBC_HEAP)
    malloc_trim(0);
#endif
}
