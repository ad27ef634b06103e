// The encryption engine's public face: AES-256 (FIPS-197), GCM (NIST SP 800-38D), SHA-256 (FIPS 180-4),
// HMAC (RFC 2104), PBKDF2 (RFC 8018), the encrypted payload and its Base64 text armour.
// Standard library only. Byte strings are TBytes; texts are UTF-8 std::string.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

using TBytes = std::vector<std::uint8_t>;
using TByteSpan = std::span<const std::uint8_t>;

// The engine's own errors carry one of its fixed English messages. Programming errors (a wrong IV length)
// are raised as plain std::runtime_error, the general error type.
class ELockleafCrypto : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- AES-256 block cipher --------------------------------------------------------------------------------
using TAES256Key = std::array<std::uint8_t, 32>;
using TAESBlock = std::array<std::uint8_t, 16>;
using TAES256RoundKeys = std::array<std::uint32_t, 60>;

[[nodiscard]] TAES256RoundKeys AES256_ExpandKey(const TAES256Key& key);
[[nodiscard]] TAESBlock AES256_EncryptBlock(const TAES256RoundKeys& roundKeys, const TAESBlock& input);

// ---- GCM ---------------------------------------------------------------------------------------------------
// Raises std::runtime_error("AES256GCM_Encrypt: IV must be 12 bytes") for another IV length.
void AES256GCM_Encrypt(const TAES256Key& key, TByteSpan iv, TByteSpan plaintext, TBytes& ciphertext, TAESBlock& tag);
// Returns false (and an empty plaintext) when the tag does not verify.
[[nodiscard]] bool AES256GCM_Decrypt(const TAES256Key& key, TByteSpan iv, TByteSpan ciphertext, const TAESBlock& tag,
                                     TBytes& plaintext);

// ---- SHA-256, HMAC, PBKDF2, key derivation, random bytes -----------------------------------------------
constexpr std::uint32_t KDF_ITERATIONS = 100000;

struct TSHA256Context {
    std::array<std::uint32_t, 8> State{};
    std::uint64_t BitCount = 0;
    std::array<std::uint8_t, 64> Buffer{};
    std::int32_t BufferLen = 0;
};
using TSHA256Digest = std::array<std::uint8_t, 32>;

void SHA256_Init(TSHA256Context& ctx);
void SHA256_Update(TSHA256Context& ctx, const std::uint8_t* data, std::uint32_t count);
void SHA256_Final(TSHA256Context& ctx, TSHA256Digest& digest);
void SHA256_Transform(TSHA256Context& ctx, const std::uint8_t* block);
[[nodiscard]] TSHA256Digest SHA256_Digest(const std::uint8_t* data, std::uint32_t count);
[[nodiscard]] TSHA256Digest HMAC_SHA256(const std::uint8_t* key, std::size_t keyLen, const std::uint8_t* msg,
                                        std::size_t msgLen);
[[nodiscard]] TBytes PBKDF2_HMAC_SHA256(TByteSpan password, TByteSpan salt, std::uint32_t iterations,
                                        std::size_t dkLen);
[[nodiscard]] TAES256Key DeriveKey(const std::string& password, TByteSpan salt);
[[nodiscard]] TBytes GenerateRandomBytes(std::size_t count);

// ---- Payload and text armour ------------------------------------------------------------------------------
constexpr std::uint8_t PAYLOAD_VERSION = 1;
constexpr std::size_t ARMOR_LINE_WIDTH = 64;
inline constexpr const char* ARMOR_MESSAGE_HEADER = "-----BEGIN ENCRYPTED MESSAGE-----";
inline constexpr const char* ARMOR_FILE_HEADER = "-----BEGIN ENCRYPTED FILE-----";

[[nodiscard]] std::string EncryptPayload(const std::string& password, const std::string& plaintext);
[[nodiscard]] std::string DecryptPayload(const std::string& password, const std::string& payloadBase64);
[[nodiscard]] std::string SplitIntoLines(const std::string& text, std::size_t width);
[[nodiscard]] std::string ArmorEncrypt(const std::string& firstLine, const std::string& plaintext,
                                       const std::string& password);
[[nodiscard]] std::string EncryptMessageText(const std::string& plaintext, const std::string& password);
[[nodiscard]] std::string EncryptFileText(const std::string& plaintext, const std::string& password);
[[nodiscard]] std::string ArmorDecrypt(const std::string& armour, const std::string& password);

// Overwrites memory in a way the optimiser cannot drop.
void SecureWipe(void* data, std::size_t size);
