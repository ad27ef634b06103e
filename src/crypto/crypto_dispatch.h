// The one place where each primitive's bulk work is routed, so that a faster implementation can be picked once
// per process without touching any caller. Every path gives bit-for-bit the same results:
//   reference    the byte-oriented code written straight from the standards (S-box table, bitwise GF multiply)
//   portable     constant-time standard C++: bitsliced AES, GHASH by integer multiplication with holes,
//                unrolled SHA-256 (which has no secret-dependent branch or index by design)
//   shani        SHA-256 with the SHA extensions; AES and GHASH as in portable
//   aesni        AES with AES-NI and GHASH with PCLMULQDQ, in their 256-bit VAES / VPCLMULQDQ forms where the
//                processor has them; SHA-256 as in portable
//   shani+aesni  both instruction sets
// Base64 text is encoded by plain standard C++ on the reference and portable paths and by the SSSE3 kernel on the
// others (every processor that runs them has SSSE3).
#pragma once

#include "crypto/ulockleafcrypto.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

enum class TCryptoPath { Reference, Portable, ShaNi, AesNi, ShaNiAesNi };

// Name as accepted in LOCKLEAF_CRYPTO_PATH ("portable", ...); nullopt for a name this build does not know.
[[nodiscard]] std::optional<TCryptoPath> ParseCryptoPath(std::string_view name);
[[nodiscard]] const char* CryptoPathName(TCryptoPath path);
// Whether this processor has the instructions the path needs.
[[nodiscard]] bool CryptoPathAvailable(TCryptoPath path);

// The path used by this process: chosen on first use from LOCKLEAF_CRYPTO_PATH, the best one available when the
// variable is unset or names a path this machine cannot run. The best one is the portable path plus whatever
// instruction sets CPUID reports.
[[nodiscard]] TCryptoPath ActiveCryptoPath();

// SHA-256 compression of count consecutive 64-byte blocks into the chaining value.
void SHA256_CompressBlocks(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t count);
void SHA256_CompressBlocks_Reference(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t count);

// PBKDF2-HMAC-SHA256 inner loop: count further iterations of u = HMAC(u), t ^= u. inner and outer are the
// chaining values after the key block XOR 0x36 / 0x5C; u and t are digests as eight big-endian words.
void PBKDF2_Iterate(const std::uint32_t inner[8], const std::uint32_t outer[8], std::uint32_t u[8], std::uint32_t t[8],
                    std::uint32_t count);
void PBKDF2_Iterate_Blockwise(const std::uint32_t inner[8], const std::uint32_t outer[8], std::uint32_t u[8],
                              std::uint32_t t[8], std::uint32_t count);

// The AES-256 key schedule written straight into the caller's (to be wiped) storage.
void AES256_ExpandKeyInto(const TAES256Key& key, TAES256RoundKeys& roundKeys);
void AES256_ExpandKeyInto_Reference(const TAES256Key& key, TAES256RoundKeys& roundKeys);

// One forward AES-256 block; in and out may be the same 16 bytes.
void AES256_EncryptBlock16(const TAES256RoundKeys& roundKeys, const std::uint8_t in[16], std::uint8_t out[16]);
void AES256_EncryptBlock16_Reference(const TAES256RoundKeys& roundKeys, const std::uint8_t in[16],
                                     std::uint8_t out[16]);

// GCM counter mode: out = in XOR keystream for len bytes (in == out allowed). The counter block is advanced with
// inc32 (last four bytes as a big-endian 32-bit number, wrapping) once per block used, a final short block included.
void GCM_CtrXor(const TAES256RoundKeys& roundKeys, std::uint8_t counterBlock[16], const std::uint8_t* in,
                std::uint8_t* out, std::size_t len);
void GCM_CtrXor_Reference(const TAES256RoundKeys& roundKeys, std::uint8_t counterBlock[16], const std::uint8_t* in,
                          std::uint8_t* out, std::size_t len);

// GHASH over whole blocks: for each 16-byte block, y = (y XOR block) * h in GF(2^128). len must be a multiple
// of 16; the caller pads a short last block.
void GHASH_Update(std::uint8_t y[16], const std::uint8_t h[16], const std::uint8_t* data, std::size_t len);
void GHASH_Update_Reference(std::uint8_t y[16], const std::uint8_t h[16], const std::uint8_t* data, std::size_t len);

// GCM_CtrXor, then GHASH_Update over the output with a short last block padded with zeros, in one pass over
// the data where the path has a kernel for it (the bytes are hashed while they are still in the cache).
void GCM_EncryptAndHash(const TAES256RoundKeys& roundKeys, std::uint8_t counterBlock[16], const std::uint8_t* in,
                        std::uint8_t* out, std::size_t len, std::uint8_t y[16], const std::uint8_t h[16]);

// Base64 encoding of count bytes at out, as Base64_EncodeInto_Plain / Base64_EncodeLinesInto_Plain describe.
std::size_t Base64_EncodeInto(const std::uint8_t* bytes, std::size_t count, char* out);
std::size_t Base64_EncodeLinesInto(const std::uint8_t* bytes, std::size_t count, std::size_t lineWidth, char* out);

struct TBase64Kernels {
    std::size_t (*EncodeInto)(const std::uint8_t*, std::size_t, char*);
    std::size_t (*EncodeLinesInto)(const std::uint8_t*, std::size_t, std::size_t, char*);
    // Null where the decoder's own standard C++ loop does all the work.
    void (*DecodeRuns)(std::string_view, std::size_t&, std::uint8_t*&);
};
// The decoding kernel of the path in use, or null.
[[nodiscard]] auto Base64_DecodeRunsKernel() -> void (*)(std::string_view, std::size_t&, std::uint8_t*&);
// The Base64 kernels path uses, so that tests can hold every path's against a reference.
[[nodiscard]] const TBase64Kernels& Base64KernelsFor(TCryptoPath path);
