/*
 * Reads CPUID once and turns its bits into TCpuFeatures flags, counting the 256-bit flags only
 * when the operating system saves YMM state. GetCpuFeatures caches the result for the process.
 */
#include "crypto/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

#if defined(__x86_64__) || defined(__i386__)
// XCR0 bits 1 and 2: the operating system saves and restores the SSE and AVX register state.
bool OsSavesYmmRegisters() {
    unsigned low = 0;
    unsigned high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (low & 6u) == 6u;
}
#endif

TCpuFeatures DetectCpuFeatures() {
    TCpuFeatures features;
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    bool avxUsable = false;
    // A zero return means leaf 1 is not offered: every flag stays false, and so does avxUsable.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0) {
        features.Pclmul = (ecx & bit_PCLMUL) != 0;
        features.Ssse3 = (ecx & bit_SSSE3) != 0;
        features.Sse41 = (ecx & bit_SSE4_1) != 0;
        features.AesNi = (ecx & bit_AES) != 0;
        // OSXSAVE is tested first, so short-circuiting lets XGETBV run only when the operating
        // system has enabled it.
        avxUsable = (ecx & bit_AVX) != 0 && (ecx & bit_OSXSAVE) != 0 && OsSavesYmmRegisters();
    }
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0) {
        features.ShaNi = (ebx & bit_SHA) != 0;
        features.Avx2 = avxUsable && (ebx & bit_AVX2) != 0;
        features.Vaes = avxUsable && (ecx & bit_VAES) != 0;
        features.Vpclmul = avxUsable && (ecx & bit_VPCLMULQDQ) != 0;
    }
#endif
    return features;
}

} // namespace

const TCpuFeatures& GetCpuFeatures() {
    // A function-local static, so detection runs on the first call only, and its initialization is
    // safe across threads.
    static const TCpuFeatures features = DetectCpuFeatures();
    return features;
}
