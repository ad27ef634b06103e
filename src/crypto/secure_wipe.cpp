// Zeroing that the optimiser cannot drop: memset for speed, then an empty assembler statement that claims to
// read the memory, so the stores count as needed even when the memory is never read again. Compilers without
// GNU assembler statements fall back to stores through a volatile pointer.
#include "crypto/crypto_internal.h"

#include <cstring>

void SecureWipe(void* data, std::size_t size) {
    if (size == 0) {
        return;
    }
#if defined(__GNUC__) || defined(__clang__)
    std::memset(data, 0, size);
    __asm__ __volatile__("" : : "r"(data) : "memory");
#else
    volatile auto* bytes = static_cast<volatile std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = 0;
    }
#endif
}

// Not inlined, so that its frame lies where the frames of the kernels its caller called have been.
__attribute__((noinline)) void WipeKernelStack() {
    std::uint8_t area[kKernelStackBytes];
    SecureWipe(area, sizeof(area));
}
