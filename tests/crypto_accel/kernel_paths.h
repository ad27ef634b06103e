// The kernel families of the engine, listed with whether this machine can run them, so that every test runs once
// per available path and says which ones it ran.
#pragma once

#include "crypto/accel_kernels.h"
#include "crypto/cpu_features.h"

#include <string>
#include <vector>

struct TShaKernels {
    std::string Name;
    bool Available;
    void (*CompressBlocks)(std::uint32_t*, const std::uint8_t*, std::size_t);
    void (*Pbkdf2Iterate)(const std::uint32_t*, const std::uint32_t*, std::uint32_t*, std::uint32_t*, std::uint32_t);
};

struct TAesKernels {
    std::string Name;
    bool Available;
    void (*EncryptBlock)(const TAES256RoundKeys&, const std::uint8_t*, std::uint8_t*);
    void (*CtrXor)(const TAES256RoundKeys&, std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::size_t);
    void (*GhashUpdate)(std::uint8_t*, const std::uint8_t*, const std::uint8_t*, std::size_t);
    // Counter mode and GHASH in one pass, where the family has it.
    void (*EncryptAndHash)(const TAES256RoundKeys&, std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::size_t,
                           std::uint8_t*, const std::uint8_t*);
};

inline std::vector<TShaKernels> ShaKernelFamilies() {
    return {{"portable", true, SHA256_CompressBlocks_Unrolled, PBKDF2_Iterate_Portable},
            {"shani", GetCpuFeatures().HasSha(), SHA256_CompressBlocks_ShaNi, PBKDF2_Iterate_ShaNi}};
}

inline std::vector<TAesKernels> AesKernelFamilies() {
    return {{"portable-bitsliced", true, AES256_EncryptBlock_Bitsliced, GCM_CtrXor_Bitsliced, GHASH_Update_CT, nullptr},
            {"aesni", GetCpuFeatures().HasAesGcm(), AES256_EncryptBlock_AesNi, GCM_CtrXor_AesNi, GHASH_Update_Pclmul,
             GCM_EncryptAndHash_AesNi},
            {"vaes", GetCpuFeatures().HasWideAesGcm(), AES256_EncryptBlock_AesNi, GCM_CtrXor_Vaes, GHASH_Update_Vpclmul,
             GCM_EncryptAndHash_Vaes}};
}
