// Helpers shared by the engine's own files; not for use outside src/crypto (tests excepted).
#pragma once

#include "crypto/ulockleafcrypto.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// ---- Byte order ---------------------------------------------------------------------------------------------
inline std::uint32_t LoadBigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

inline void StoreBigEndian32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

inline void StoreBigEndian64(std::uint8_t* p, std::uint64_t v) {
    StoreBigEndian32(p, static_cast<std::uint32_t>(v >> 32));
    StoreBigEndian32(p + 4, static_cast<std::uint32_t>(v));
}

// ---- Wiping ---------------------------------------------------------------------------------------------------
// Wipes a fixed-size object (array, struct of plain values) when the scope ends, also on exceptions.
template <typename T> class TScopedWipe {
public:
    explicit TScopedWipe(T& object) : FObject(object) {}
    TScopedWipe(const TScopedWipe&) = delete;
    TScopedWipe& operator=(const TScopedWipe&) = delete;
    ~TScopedWipe() { SecureWipe(&FObject, sizeof(T)); }

private:
    T& FObject;
};

// The stack the kernels use, with room to spare: their own frames, where a compiler keeps the vector registers
// it runs out of, and the frames of the dispatch between them and the engine's entry points.
constexpr std::size_t kKernelStackBytes = 4096;
// Overwrites kKernelStackBytes of the stack below the caller: what the kernels it called left in their frames
// (spilled registers holding round keys, the hash key and its powers, HMAC states) beyond the local arrays they
// wipe themselves. Called once per derivation or encryption, not per block.
void WipeKernelStack();
// WipeKernelStack when the scope ends, also on exceptions.
class TKernelStackWipe {
public:
    TKernelStackWipe() = default;
    TKernelStackWipe(const TKernelStackWipe&) = delete;
    TKernelStackWipe& operator=(const TKernelStackWipe&) = delete;
    ~TKernelStackWipe() { WipeKernelStack(); }
};

// ---- SHA-256 --------------------------------------------------------------------------------------------------
// SHA256_Update for lengths beyond the 32-bit count of the classic interface.
void SHA256_UpdateLong(TSHA256Context& ctx, const std::uint8_t* data, std::size_t count);

// ---- HMAC-SHA256 with the padded key absorbed once ---------------------------------------------------------
// The chaining values after the inner (key XOR 0x36) and outer (key XOR 0x5C) key blocks.
struct THMACKeyState {
    std::array<std::uint32_t, 8> Inner{};
    std::array<std::uint32_t, 8> Outer{};
};

void HMAC_SHA256_PrepareKey(const std::uint8_t* key, std::size_t keyLen, THMACKeyState& state);
[[nodiscard]] TSHA256Digest HMAC_SHA256_WithKeyState(const THMACKeyState& state, const std::uint8_t* msg,
                                                     std::size_t msgLen);

// PBKDF2 straight into the caller's buffer, so no copy of the key material is left behind.
void PBKDF2_HMAC_SHA256_Into(TByteSpan password, TByteSpan salt, std::uint32_t iterations, std::uint8_t* out,
                             std::size_t dkLen);

// Number of DeriveKey calls in this process; lets tests prove that cheap refusals come before the derivation.
[[nodiscard]] std::uint64_t DeriveKeyCallCount();

// ---- GCM steps --------------------------------------------------------------------------------------------------
[[nodiscard]] TAESBlock GCM_InitCounter(TByteSpan iv);
void GCM_Inc32(std::uint8_t counterBlock[16]);
void GCM_GFMultiply(const std::uint8_t x[16], const std::uint8_t y[16], std::uint8_t product[16]);
[[nodiscard]] TAESBlock GCM_GHash(const TAESBlock& h, TByteSpan ciphertext);
// AES256GCM_Encrypt into plaintext.size() bytes at ciphertext (the same bytes as plaintext, or apart from them).
void AES256GCM_EncryptInto(const TAES256Key& key, TByteSpan iv, TByteSpan plaintext, std::uint8_t* ciphertext,
                           TAESBlock& tag);
// AES256GCM_Decrypt over size bytes at data, the plaintext replacing the ciphertext; on a tag mismatch the bytes
// are wiped.
[[nodiscard]] bool AES256GCM_DecryptInPlace(const TAES256Key& key, TByteSpan iv, std::uint8_t* data, std::size_t size,
                                            const TAESBlock& tag);
// GCM (96-bit IV, no additional data) over a text handled in pieces, for texts too large to pass through the
// cache twice: Hash takes the ciphertext in order, in pieces of any length; Crypt runs counter mode over size
// bytes that start at the given offset into the text (a multiple of 16; in == out allowed), in any order; Tag
// closes the hash of everything passed to Hash.
class TGCMStream {
public:
    TGCMStream(const TAES256Key& key, TByteSpan iv);
    ~TGCMStream();
    TGCMStream(const TGCMStream&) = delete;
    TGCMStream& operator=(const TGCMStream&) = delete;

    void Hash(const std::uint8_t* ciphertext, std::size_t size);
    void Crypt(std::size_t offset, const std::uint8_t* in, std::uint8_t* out, std::size_t size);
    [[nodiscard]] TAESBlock Tag();

private:
    TAES256RoundKeys FRoundKeys{};
    TAESBlock FH{};
    TAESBlock FJ0{};
    TAESBlock FY{};
    TAESBlock FCarry{};
    std::size_t FCarryLength = 0;
    std::size_t FHashed = 0;
};
[[nodiscard]] TBytes GCM_CTRCrypt(const TAES256RoundKeys& roundKeys, const TAESBlock& initialCounter, TByteSpan input);

// ---- Random bytes, Base64 ------------------------------------------------------------------------------------
// "BCryptGenRandom failed: 0x..." for a status Windows' random source returned.
[[nodiscard]] std::string RandomSourceFailureMessage(std::uint32_t status);
// "getrandom failed: errno N" for an error of getrandom(2), the random source elsewhere.
[[nodiscard]] std::string GetrandomFailureMessage(int error);

// Appends the Base64 text of bytes to out in lines of lineWidth characters (a multiple of 4, below 8 KiB), each
// line, the last one included, followed by a line break.
void Base64EncodeLines(TByteSpan bytes, std::size_t lineWidth, std::string& out);
// Base64EncodeLines with the given kernel (see Base64KernelsFor) instead of the path's.
void Base64EncodeLinesWith(std::size_t (*encodeLinesInto)(const std::uint8_t*, std::size_t, std::size_t, char*),
                           TByteSpan bytes, std::size_t lineWidth, std::string& out);
// An encrypted payload before its Base64 encoding.
struct TPayloadBuffer {
    std::unique_ptr<std::uint8_t[]> Data;
    std::size_t Size = 0;
    [[nodiscard]] TByteSpan Bytes() const { return {Data.get(), Size}; }
};
[[nodiscard]] TPayloadBuffer EncryptPayloadBytes(const std::string& password, const std::string& plaintext);
// The checks and decryption of ArmorDecrypt for a payload already decoded into the first length bytes of
// buffer; the plaintext is returned in the same buffer.
[[nodiscard]] TPlaintext OpenPayloadInPlace(const std::string& password, std::unique_ptr<std::uint8_t[]> buffer,
                                            std::size_t length);
// Never fails: characters outside the alphabet (padding included) are skipped and incomplete trailing bits dropped.
[[nodiscard]] TBytes Base64DecodeLenient(std::string_view text);
// The same decoding into out: Base64DecodeLenientInto (ulockleafcrypto.h).
// The same for a text that comes in pieces: the bits of a group cut by the end of one piece are kept in state
// and completed by the next. out has room for Base64DecodedCapacity(piece) bytes.
struct TBase64DecodeState {
    std::uint32_t Bits = 0;
    int BitCount = 0;
};
std::size_t Base64DecodeLenientInto(std::string_view text, std::uint8_t* out, TBase64DecodeState& state);
