// What the processor offers beyond the x86-64 baseline, asked once through CPUID. On other architectures every
// flag is false, so only the portable code runs there.
#pragma once

struct TCpuFeatures {
    bool Ssse3 = false;
    bool Sse41 = false;
    bool AesNi = false;
    bool Pclmul = false;
    bool ShaNi = false;

    // AES-NI and carry-less multiplication together, with the byte shuffles the GCM kernels use.
    [[nodiscard]] bool HasAesGcm() const { return AesNi && Pclmul && Ssse3 && Sse41; }
    // The SHA extensions plus the SSE4.1 blends and SSSE3 shuffles around them.
    [[nodiscard]] bool HasSha() const { return ShaNi && Ssse3 && Sse41; }
};

// Asked once per process; later calls return the same answer.
[[nodiscard]] const TCpuFeatures& GetCpuFeatures();
