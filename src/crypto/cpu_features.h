// What the processor offers beyond the x86-64 baseline, asked once through CPUID. On other architectures every
// flag is false, so only the portable code runs there.
#pragma once

struct TCpuFeatures {
    bool Ssse3 = false;
    bool Sse41 = false;
    bool AesNi = false;
    bool Pclmul = false;
    bool ShaNi = false;
    // 256-bit forms of AESENC and PCLMULQDQ, with AVX2 and the operating system saving the YMM registers.
    bool Avx2 = false;
    bool Vaes = false;
    bool Vpclmul = false;

    // AES-NI and carry-less multiplication together, with the byte shuffles the GCM kernels use.
    [[nodiscard]] bool HasAesGcm() const { return AesNi && Pclmul && Ssse3 && Sse41; }
    // Two blocks per AES or carry-less multiply instruction.
    [[nodiscard]] bool HasWideAesGcm() const { return HasAesGcm() && Avx2 && Vaes && Vpclmul; }
    // The SHA extensions plus the SSE4.1 blends and SSSE3 shuffles around them.
    [[nodiscard]] bool HasSha() const { return ShaNi && Ssse3 && Sse41; }
};

// Asked once per process; later calls return the same answer.
[[nodiscard]] const TCpuFeatures& GetCpuFeatures();
