/*
 * Wraps OpenSSL's EVP, HMAC and PKCS5 calls so tests can check the engine against an independent
 * implementation of AES-256-GCM, PBKDF2-HMAC-SHA-256, SHA-256, HMAC-SHA-256 and Base64. Each
 * function takes and returns the engine's own byte types, so results can be compared directly. Any
 * OpenSSL call that reports failure becomes a std::runtime_error. The one exception is a GCM tag
 * that does not verify, which OracleGcmDecrypt reports as nullopt. The GCM functions share one
 * helper that builds a context, and the unique_ptr it returns frees that context on every path,
 * including after a throw.
 */
#include "openssl_oracle.h"

#include <memory>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <stdexcept>

namespace {

using TCipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Sets the context up in three steps. First it chooses the cipher and direction. Then it sets the
// IV length, which must happen before the IV is given. Last it loads the key and IV. Any IV length
// is passed on to OpenSSL as is, so the 12-byte nonces of the format and other lengths alike reach
// OpenSSL's own checks.
TCipherContext NewGcmContext(const TAES256Key& key, const TBytes& iv, bool encrypt) {
    TCipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    const int enc = encrypt ? 1 : 0;
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, enc) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()), nullptr) != 1 ||
        EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, key.data(), iv.data(), enc) != 1) {
        throw std::runtime_error("OpenSSL GCM set-up failed");
    }
    return ctx;
}

} // namespace

TOracleSealed OracleGcmEncrypt(const TAES256Key& key, const TBytes& iv, const TBytes& plaintext) {
    auto ctx = NewGcmContext(key, iv, true);
    TOracleSealed sealed;
    // The 16 extra bytes are headroom for what Final may write. GCM is a stream mode, so Final
    // normally adds nothing, and the resize at the end trims the buffer to the bytes actually
    // written.
    sealed.Ciphertext.resize(plaintext.size() + 16);
    int len = 0;
    int total = 0;
    // For an empty plaintext, Update is skipped and total stays 0, so only Final and the tag
    // retrieval run. For the all-zero key and IV this gives the empty ciphertext and tag of the
    // first published case.
    if (!plaintext.empty()) {
        if (EVP_EncryptUpdate(ctx.get(), sealed.Ciphertext.data(), &len, plaintext.data(),
                              static_cast<int>(plaintext.size())) != 1) {
            throw std::runtime_error("OpenSSL GCM encrypt failed");
        }
        total = len;
    }
    // The tag can only be read after Final has completed the GHASH; asking for it earlier would
    // fail or give a wrong value.
    if (EVP_EncryptFinal_ex(ctx.get(), sealed.Ciphertext.data() + total, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, sealed.Tag.data()) != 1) {
        throw std::runtime_error("OpenSSL GCM finish failed");
    }
    sealed.Ciphertext.resize(static_cast<std::size_t>(total + len));
    return sealed;
}

std::optional<TBytes> OracleGcmDecrypt(const TAES256Key& key, const TBytes& iv, const TBytes& ciphertext,
                                       const TAESBlock& tag) {
    auto ctx = NewGcmContext(key, iv, false);
    TBytes plaintext(ciphertext.size() + 16);
    int len = 0;
    int total = 0;
    if (!ciphertext.empty()) {
        if (EVP_DecryptUpdate(ctx.get(), plaintext.data(), &len, ciphertext.data(),
                              static_cast<int>(ciphertext.size())) != 1) {
            throw std::runtime_error("OpenSSL GCM decrypt failed");
        }
        total = len;
    }
    // The control call takes a non-const pointer, so the tag is copied first rather than casting
    // away const.
    TAESBlock expected = tag;
    // The expected tag must be set before DecryptFinal_ex, which compares it. A return other than
    // 1 from Final is how OpenSSL says the tag did not match.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, 16, expected.data()) != 1) {
        throw std::runtime_error("OpenSSL GCM tag set-up failed");
    }
    if (EVP_DecryptFinal_ex(ctx.get(), plaintext.data() + total, &len) != 1) {
        return std::nullopt;
    }
    plaintext.resize(static_cast<std::size_t>(total + len));
    return plaintext;
}

TBytes OraclePbkdf2(const TBytes& password, const TBytes& salt, unsigned iterations, std::size_t dkLen) {
    TBytes dk(dkLen);
    if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()), static_cast<int>(password.size()),
                          salt.data(), static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                          static_cast<int>(dkLen), dk.data()) != 1) {
        throw std::runtime_error("OpenSSL PBKDF2 failed");
    }
    return dk;
}

TSHA256Digest OracleSha256(const TBytes& message) {
    TSHA256Digest digest{};
    unsigned len = 0;
    if (EVP_Digest(message.data(), message.size(), digest.data(), &len, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("OpenSSL SHA-256 failed");
    }
    return digest;
}

TSHA256Digest OracleHmacSha256(const TBytes& key, const TBytes& message) {
    TSHA256Digest mac{};
    unsigned len = 0;
    // An empty key vector may have no storage, so a pointer to this byte is passed with length 0
    // instead.
    static const std::uint8_t NoKey = 0;
    if (HMAC(EVP_sha256(), key.empty() ? &NoKey : key.data(), static_cast<int>(key.size()), message.data(),
             message.size(), mac.data(), &len) == nullptr) {
        throw std::runtime_error("OpenSSL HMAC failed");
    }
    return mac;
}

std::string OracleBase64Encode(const TBytes& bytes) {
    // EVP_EncodeBlock writes 4 characters per started group of 3 bytes and then a terminating NUL,
    // hence the +1. For example, 45 bytes give 60 characters and a 61-byte buffer. The resize
    // drops the NUL.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int len =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(len));
    return text;
}

TBytes OracleBase64Decode(const std::string& text) {
    // EVP_DecodeBlock writes 3 bytes per 4-character group, padded groups included, so this bound
    // always fits.
    TBytes bytes(text.size() / 4 * 3 + 3);
    const int len = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                    static_cast<int>(text.size()));
    if (len < 0) {
        throw std::runtime_error("OpenSSL Base64 decode failed");
    }
    // EVP_DecodeBlock counts the zero bytes that stand for "=" padding.
    std::size_t padding = 0;
    for (auto it = text.rbegin(); it != text.rend() && *it == '='; ++it) {
        ++padding;
    }
    // For example, "QQ==" decodes to 3 bytes with two '=' at the end, so the result is 3 - 2 = 1
    // byte.
    bytes.resize(static_cast<std::size_t>(len) - padding);
    return bytes;
}
