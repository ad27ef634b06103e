// The engine's fast and constant-time kernels, one family per processor path. They work on the engine's own
// representations (SHA-256 state words, FIPS-197 round-key words, 16-byte GCM blocks) and give results identical
// to the byte-oriented reference code; the dispatch picks one family per process.
#pragma once

#include "crypto/ulockleafcrypto.h"

#include <cstddef>
#include <cstdint>

// ---- SHA-256 compression and the PBKDF2 iteration loop ----------------------------------------------------
// Compress `count` consecutive 64-byte blocks into `state`. The ShaNi one needs TCpuFeatures::HasSha().
void SHA256_CompressBlocks_Unrolled(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t count);
void SHA256_CompressBlocks_ShaNi(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t count);

// Runs `count` further PBKDF2-HMAC-SHA256 iterations: u = HMAC(u), t ^= u. `inner` and `outer` are the chaining
// values after the key block XOR ipad / opad; u and t are digests held as eight words (digest byte 0 is the top
// byte of word 0). Every iteration costs exactly two compressions, of the 32-byte message with its fixed padding.
void PBKDF2_Iterate_Portable(const std::uint32_t inner[8], const std::uint32_t outer[8], std::uint32_t u[8],
                             std::uint32_t t[8], std::uint32_t count);
void PBKDF2_Iterate_ShaNi(const std::uint32_t inner[8], const std::uint32_t outer[8], std::uint32_t u[8],
                          std::uint32_t t[8], std::uint32_t count);

// ---- AES-256 and GCM with AES-NI and PCLMULQDQ (need TCpuFeatures::HasAesGcm()) ---------------------------
void AES256_EncryptBlock_AesNi(const TAES256RoundKeys& roundKeys, const std::uint8_t in[16], std::uint8_t out[16]);
// out = in XOR the keystream of the counter blocks counter, inc32(counter), ...; in and out may be the same. The
// counter is left advanced by one inc32 per block used, a final short block included.
void GCM_CtrXor_AesNi(const TAES256RoundKeys& roundKeys, std::uint8_t counter[16], const std::uint8_t* in,
                      std::uint8_t* out, std::size_t len);
// For each 16-byte chunk of data (the last one zero-padded): y = (y XOR chunk) * h in GF(2^128), GCM bit order.
void GHASH_Update_Pclmul(std::uint8_t y[16], const std::uint8_t h[16], const std::uint8_t* data, std::size_t len);
// GCM_CtrXor_AesNi followed by GHASH_Update_Pclmul over the output, in one pass.
void GCM_EncryptAndHash_AesNi(const TAES256RoundKeys& roundKeys, std::uint8_t counter[16], const std::uint8_t* in,
                              std::uint8_t* out, std::size_t len, std::uint8_t y[16], const std::uint8_t h[16]);

// ---- The same with the 256-bit VAES / VPCLMULQDQ forms (need TCpuFeatures::HasWideAesGcm()) -------------
void GCM_CtrXor_Vaes(const TAES256RoundKeys& roundKeys, std::uint8_t counter[16], const std::uint8_t* in,
                     std::uint8_t* out, std::size_t len);
void GHASH_Update_Vpclmul(std::uint8_t y[16], const std::uint8_t h[16], const std::uint8_t* data, std::size_t len);
void GCM_EncryptAndHash_Vaes(const TAES256RoundKeys& roundKeys, std::uint8_t counter[16], const std::uint8_t* in,
                             std::uint8_t* out, std::size_t len, std::uint8_t y[16], const std::uint8_t h[16]);

// ---- Constant-time portable AES-256 and GHASH -------------------------------------------------------------
// The key expansion with SubWord through the same circuit: no table lookup by key bytes.
void AES256_ExpandKeyInto_Bitsliced(const TAES256Key& key, TAES256RoundKeys& roundKeys);
void AES256_EncryptBlock_Bitsliced(const TAES256RoundKeys& roundKeys, const std::uint8_t in[16], std::uint8_t out[16]);
void GCM_CtrXor_Bitsliced(const TAES256RoundKeys& roundKeys, std::uint8_t counter[16], const std::uint8_t* in,
                          std::uint8_t* out, std::size_t len);
void GHASH_Update_CT(std::uint8_t y[16], const std::uint8_t h[16], const std::uint8_t* data, std::size_t len);
