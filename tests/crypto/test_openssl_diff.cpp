// Differential test against OpenSSL with a fixed seed, so a failure reproduces: random keys, IVs and messages
// through GCM both ways, random passwords and salts through PBKDF2, random messages through SHA-256 (also fed in
// random pieces) and HMAC with every key length from 0 to 130 bytes.
#include "crypto/crypto_dispatch.h"
#include "crypto/crypto_internal.h"
#include "hex_codec.h"
#include "openssl_oracle.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Every test gets a fresh fixture, so each one starts the 64-bit Mersenne Twister from the same
// fixed seed and sees the same sequence on every run.
class OpenSslDiff : public testing::Test {
protected:
    std::mt19937_64 FRandom{0x4c6f636b6c656166ULL};

    // Both bounds are inclusive.
    std::size_t Uniform(std::size_t low, std::size_t high) {
        return std::uniform_int_distribution<std::size_t>(low, high)(FRandom);
    }

    TBytes RandomBytes(std::size_t count) {
        TBytes bytes(count);
        for (auto& b : bytes) {
            // Each byte is the low 8 bits of a 64-bit draw.
            b = static_cast<std::uint8_t>(FRandom());
        }
        return bytes;
    }

    // Array must be a fixed-size container of bytes. Every element is overwritten, so its starting
    // contents do not matter.
    template <typename Array> Array RandomArray() {
        Array array;
        for (auto& b : array) {
            b = static_cast<std::uint8_t>(FRandom());
        }
        return array;
    }
};

TEST_F(OpenSslDiff, GcmBothWays) {
    for (int n = 0; n < 3010; ++n) {
        const auto key = RandomArray<TAES256Key>();
        const TBytes iv = RandomBytes(12);
        // n % 301 runs every length from 0 to 300, each ten times over the 3010 cases.
        const TBytes plaintext = RandomBytes(static_cast<std::size_t>(n % 301));
        SCOPED_TRACE("case " + std::to_string(n) + " length " + std::to_string(plaintext.size()));

        TBytes ciphertext;
        TAESBlock tag;
        AES256GCM_Encrypt(key, iv, plaintext, ciphertext, tag);
        const TOracleSealed expected = OracleGcmEncrypt(key, iv, plaintext);
        ASSERT_EQ(ToHex(ciphertext), ToHex(expected.Ciphertext));
        ASSERT_EQ(ToHex(tag), ToHex(expected.Tag));

        // OpenSSL must open the engine's output, and below the engine must open OpenSSL's.
        const auto opened = OracleGcmDecrypt(key, iv, ciphertext, tag);
        ASSERT_TRUE(opened.has_value());
        ASSERT_EQ(*opened, plaintext);

        TBytes decrypted;
        ASSERT_TRUE(AES256GCM_Decrypt(key, iv, expected.Ciphertext, expected.Tag, decrypted));
        ASSERT_EQ(decrypted, plaintext);
    }
}

TEST_F(OpenSslDiff, Pbkdf2SmallIterationCounts) {
    for (int n = 0; n < 300; ++n) {
        const TBytes password = RandomBytes(Uniform(0, 80));
        const TBytes salt = RandomBytes(Uniform(0, 40));
        // Small iteration counts keep 300 cases fast while still chaining the HMAC rounds.
        const auto iterations = static_cast<std::uint32_t>(Uniform(1, 40));
        // Lengths up to 100 exceed the 32-byte digest, so outputs of up to four PBKDF2 blocks, the
        // last one cut short, are covered.
        const std::size_t dkLen = Uniform(1, 100);
        SCOPED_TRACE("case " + std::to_string(n));
        ASSERT_EQ(ToHex(PBKDF2_HMAC_SHA256(password, salt, iterations, dkLen)),
                  ToHex(OraclePbkdf2(password, salt, iterations, dkLen)));
    }
}

TEST_F(OpenSslDiff, Sha256OneShotAndInPieces) {
    for (int n = 0; n < 600; ++n) {
        const TBytes message = RandomBytes(Uniform(0, 700));
        const std::string expected = ToHex(OracleSha256(message));
        SCOPED_TRACE("case " + std::to_string(n) + " length " + std::to_string(message.size()));
        ASSERT_EQ(ToHex(SHA256_Digest(message.data(), static_cast<std::uint32_t>(message.size()))), expected);

        TSHA256Context ctx;
        SHA256_Init(ctx);
        for (std::size_t pos = 0; pos < message.size();) {
            // A piece can be 0, so empty updates are passed too. min clamps the last piece to what
            // remains.
            const std::size_t piece = std::min(Uniform(0, 150), message.size() - pos);
            SHA256_Update(ctx, message.data() + pos, static_cast<std::uint32_t>(piece));
            pos += piece;
        }
        TSHA256Digest digest;
        SHA256_Final(ctx, digest);
        ASSERT_EQ(ToHex(digest), expected);
    }
}

TEST_F(OpenSslDiff, HmacEveryKeyLengthUpTo130) {
    // Key lengths from 0 to 130 cross the 64-byte SHA-256 block, beyond which HMAC hashes the key
    // first.
    for (std::size_t keyLength = 0; keyLength <= 130; ++keyLength) {
        for (int n = 0; n < 8; ++n) {
            const TBytes key = RandomBytes(keyLength);
            const TBytes message = RandomBytes(Uniform(0, 300));
            SCOPED_TRACE("key length " + std::to_string(keyLength) + " message " + std::to_string(message.size()));
            ASSERT_EQ(ToHex(HMAC_SHA256(key.data(), key.size(), message.data(), message.size())),
                      ToHex(OracleHmacSha256(key, message)));
        }
    }
}

TEST_F(OpenSslDiff, Base64EncodingAndLenientDecoding) {
    for (std::size_t length = 0; length < 200; ++length) {
        const TBytes bytes = RandomBytes(length);
        const std::string expected = OracleBase64Encode(bytes);
        // The buffer is sized to the padded encoding, for example 8 characters for 4 bytes. The
        // encoder must report exactly that many written.
        std::string text((bytes.size() + 2) / 3 * 4, '\0');
        ASSERT_EQ(Base64_EncodeInto(bytes.data(), bytes.size(), text.data()), text.size());
        ASSERT_EQ(text, expected);
        ASSERT_EQ(Base64DecodeLenient(expected), bytes);
        std::string unpadded = expected;
        // Stripping the '=' padding checks that the lenient decoder accepts text without it.
        while (!unpadded.empty() && unpadded.back() == '=') {
            unpadded.pop_back();
        }
        ASSERT_EQ(Base64DecodeLenient(unpadded), bytes) << "without padding";
        std::string noisy;
        for (const char c : expected) {
            noisy += c;
            // After every character it inserts a control byte, a space, two non-ASCII bytes, '-'
            // and '*'. The decoder must skip all of them.
            noisy += "\x01 \xc3\xa4-*";
        }
        ASSERT_EQ(Base64DecodeLenient(noisy), bytes) << "with characters outside the alphabet";
    }
}

} // namespace
