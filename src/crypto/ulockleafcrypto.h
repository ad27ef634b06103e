// The encryption engine's public face: AES-256 (FIPS-197), GCM (NIST SP 800-38D), SHA-256 (FIPS 180-4),
// HMAC (RFC 2104), PBKDF2 (RFC 8018), the encrypted payload and its Base64 text armour.
// Standard library only. Byte strings are TBytes; texts are UTF-8 std::string.
#pragma once

#include "crypto/usecrets.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using TBytes = std::vector<std::uint8_t>;
using TByteSpan = std::span<const std::uint8_t>;

// The engine's own errors carry one of its fixed English messages. Programming errors (a wrong IV length)
// are raised as plain std::runtime_error, the general error type.
class ELockleafCrypto : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The authentication tag does not verify: the password is not the one the data was encrypted with, or the
// ciphertext was changed afterwards, which GCM cannot tell apart.
class EWrongPassword : public ELockleafCrypto {
public:
    using ELockleafCrypto::ELockleafCrypto;
};

// The armour or payload is not one the engine could have written: markers missing, nothing between them, too
// few bytes, an unknown format version. No password opens it, so asking for another one is of no use.
class EDamagedData : public ELockleafCrypto {
public:
    using ELockleafCrypto::ELockleafCrypto;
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
// SHA-256 of bytes of any length (SHA256_Digest takes at most 4 GiB).
[[nodiscard]] TSHA256Digest SHA256_DigestOf(TByteSpan bytes);
[[nodiscard]] TBytes GenerateRandomBytes(std::size_t count);

// ---- Payload and text armour ------------------------------------------------------------------------------
constexpr std::uint8_t PAYLOAD_VERSION = 1;
constexpr std::size_t ARMOR_LINE_WIDTH = 64;
inline constexpr const char* ARMOR_MESSAGE_HEADER = "-----BEGIN ENCRYPTED MESSAGE-----";
inline constexpr const char* ARMOR_FILE_HEADER = "-----BEGIN ENCRYPTED FILE-----";

[[nodiscard]] std::string ArmorEncrypt(const std::string& firstLine, const std::string& plaintext,
                                       const std::string& password);
[[nodiscard]] std::string EncryptMessageText(const std::string& plaintext, const std::string& password);
// The plaintext comes back in a secret text, so that no caller can drop it unwiped.
[[nodiscard]] TSecretString ArmorDecrypt(const std::string& armour, const std::string& password);

// ---- Base64 for bytes kept inside a document ------------------------------------------------------------------
// The length of the Base64 text (RFC 4648, "="-padded) of count bytes in lines of lineWidth characters (a multiple
// of 4), each line followed by a line break, and that text written at out; returns the characters written.
[[nodiscard]] std::size_t Base64LinesLength(std::size_t count, std::size_t lineWidth);
std::size_t Base64EncodeLinesTo(TByteSpan bytes, std::size_t lineWidth, char* out);
// Lenient decoding, as the armour's body is read: characters outside the alphabet (padding, line breaks) are
// skipped and incomplete trailing bits dropped. out has room for Base64DecodedCapacity(text) bytes; returns the
// bytes written.
[[nodiscard]] std::size_t Base64DecodedCapacity(std::string_view text);
std::size_t Base64DecodeLenientInto(std::string_view text, std::uint8_t* out);

// ---- Large documents: one buffer, passed through in cache-sized pieces ----------------------------------
// A decrypted text in a buffer of its own, wiped when it is freed. Its bytes may be changed in place (a parser
// working inside them). Not a TSecretString: the text is the decrypted payload where it lies, behind the payload's
// header in the buffer the armour was decoded into, and a std::string cannot take over such a buffer; copying a
// large document's text out of it would cost a pass over it and its size in memory once more.
class TPlaintext {
public:
    TPlaintext() = default;
    TPlaintext(std::unique_ptr<std::uint8_t[]> buffer, std::size_t written, std::size_t offset, std::size_t size);
    TPlaintext(TPlaintext&& other) noexcept;
    TPlaintext& operator=(TPlaintext&& other) noexcept;
    ~TPlaintext();

    [[nodiscard]] char* Data() { return reinterpret_cast<char*>(FBuffer.get() + FOffset); }
    [[nodiscard]] std::size_t Size() const { return FSize; }
    [[nodiscard]] std::string_view View() const {
        return {reinterpret_cast<const char*>(FBuffer.get() + FOffset), FSize};
    }
    // Wipes the plaintext before position (counted from Data()) and gives the whole memory pages it fills back to
    // the system, for a reader that is done with the front of a large text: its copy of the text can grow while
    // this one shrinks. The bytes before position must not be read again (they read as zeros, if at all).
    void ReleaseFront(std::size_t position);

private:
    std::unique_ptr<std::uint8_t[]> FBuffer;
    std::size_t FReleased = 0; // bytes from the buffer's start that are wiped already
    std::size_t FWritten = 0;  // bytes of the buffer to wipe
    std::size_t FOffset = 0;
    std::size_t FSize = 0;
};

// ArmorDecrypt for an armour that arrives in pieces (a file read a piece at a time): each piece is
// Base64-decoded as it comes into one buffer, and Finish decrypts that buffer in place, so the armour is never
// held whole. Finish raises the errors of ArmorDecrypt, checked in the same order (no key is derived for an
// armour refused without one).
class TArmourReader {
public:
    // expectedSize: the armour's length if known (a file's size), so that the buffer is allocated once.
    explicit TArmourReader(std::size_t expectedSize = 0);
    ~TArmourReader();
    TArmourReader(const TArmourReader&) = delete;
    TArmourReader& operator=(const TArmourReader&) = delete;

    void Feed(std::string_view piece);
    // True once the end marker has been read; the rest of the text does not change the result.
    [[nodiscard]] bool Complete() const { return FEnd != NotFound; }
    [[nodiscard]] TPlaintext Finish(const std::string& password);

private:
    static constexpr std::size_t NotFound = static_cast<std::size_t>(-1);
    void Decode(std::string_view body);
    std::size_t FStreamSize = 0; // characters fed so far
    std::string FRecent;         // the last characters fed, where a marker cut by a piece boundary begins
    std::size_t FBegin = NotFound;
    std::size_t FEnd = NotFound;
    std::size_t FDecodedUpTo = 0; // stream position up to which the body has been decoded
    bool FBodyHasText = false;
    std::unique_ptr<std::uint8_t[]> FBuffer;
    std::size_t FCapacity = 0;
    std::size_t FDecoded = 0;
    std::uint32_t FPendingBits = 0;
    int FPendingBitCount = 0;
};

// The length of the file armour (ArmorEncrypt with ARMOR_FILE_HEADER) for a plaintext of this length.
[[nodiscard]] std::size_t ArmouredFileSize(std::size_t plaintextSize);
// ArmorEncrypt with ARMOR_FILE_HEADER inside text's own storage: the plaintext is replaced by its armour, and the
// buffer comes back holding it, without a second buffer when text has capacity for ArmouredFileSize(text.Size())
// characters. If it throws, text still holds the plaintext (and wipes it in the end).
[[nodiscard]] std::string EncryptFileTextInPlace(TSecretString&& text, const std::string& password);

// Overwrites memory in a way the optimiser cannot drop.
void SecureWipe(void* data, std::size_t size);
