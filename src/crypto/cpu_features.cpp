#include "crypto/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

TCpuFeatures DetectCpuFeatures() {
    TCpuFeatures features;
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0) {
        features.Pclmul = (ecx & bit_PCLMUL) != 0;
        features.Ssse3 = (ecx & bit_SSSE3) != 0;
        features.Sse41 = (ecx & bit_SSE4_1) != 0;
        features.AesNi = (ecx & bit_AES) != 0;
    }
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0) {
        features.ShaNi = (ebx & bit_SHA) != 0;
    }
#endif
    return features;
}

} // namespace

const TCpuFeatures& GetCpuFeatures() {
    static const TCpuFeatures features = DetectCpuFeatures();
    return features;
}
