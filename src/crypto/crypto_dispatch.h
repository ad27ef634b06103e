// The one place where each primitive's bulk work is routed, so that a faster implementation can be picked once
// per process without touching any caller. Every routed function has a portable twin that is always available
// and is the reference the faster paths must match bit for bit.
#pragma once

#include "crypto/ulockleafcrypto.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

enum class TCryptoPath { Portable };

// Name as accepted in LOCKLEAF_CRYPTO_PATH ("portable", ...); nullopt for a name this build does not know.
[[nodiscard]] std::optional<TCryptoPath> ParseCryptoPath(std::string_view name);
[[nodiscard]] const char* CryptoPathName(TCryptoPath path);

// The path used by this process: chosen on first use from LOCKLEAF_CRYPTO_PATH, the best one available when the
// variable is unset or names a path this machine cannot run.
[[nodiscard]] TCryptoPath ActiveCryptoPath();

// SHA-256 compression of count consecutive 64-byte blocks into the chaining value.
void SHA256_CompressBlocks(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t count);
void SHA256_CompressBlocks_Portable(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t count);

// PBKDF2-HMAC-SHA256 inner loop: count further iterations of u = HMAC(u), t ^= u. inner and outer are the
// chaining values after the key block XOR 0x36 / 0x5C; u and t are digests as eight big-endian words.
void PBKDF2_Iterate(const std::uint32_t inner[8], const std::uint32_t outer[8], std::uint32_t u[8], std::uint32_t t[8],
                    std::uint32_t count);
void PBKDF2_Iterate_Blockwise(const std::uint32_t inner[8], const std::uint32_t outer[8], std::uint32_t u[8],
                              std::uint32_t t[8], std::uint32_t count);

// One forward AES-256 block; in and out may be the same 16 bytes.
void AES256_EncryptBlock16(const TAES256RoundKeys& roundKeys, const std::uint8_t in[16], std::uint8_t out[16]);
void AES256_EncryptBlock16_Portable(const TAES256RoundKeys& roundKeys, const std::uint8_t in[16], std::uint8_t out[16]);

// GCM counter mode: out = in XOR keystream for len bytes (in == out allowed). The counter block is advanced with
// inc32 (last four bytes as a big-endian 32-bit number, wrapping) once per block used, a final short block included.
void GCM_CtrXor(const TAES256RoundKeys& roundKeys, std::uint8_t counterBlock[16], const std::uint8_t* in,
                std::uint8_t* out, std::size_t len);
void GCM_CtrXor_Portable(const TAES256RoundKeys& roundKeys, std::uint8_t counterBlock[16], const std::uint8_t* in,
                         std::uint8_t* out, std::size_t len);

// GHASH over whole blocks: for each 16-byte block, y = (y XOR block) * h in GF(2^128). len must be a multiple
// of 16; the caller pads a short last block.
void GHASH_Update(std::uint8_t y[16], const std::uint8_t h[16], const std::uint8_t* data, std::size_t len);
void GHASH_Update_Portable(std::uint8_t y[16], const std::uint8_t h[16], const std::uint8_t* data, std::size_t len);
