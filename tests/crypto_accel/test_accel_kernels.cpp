// Each fast or constant-time kernel against OpenSSL, once per kernel family this processor can run.
#include "kernel_paths.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <random>

namespace {

// Every family gets round keys from the same bitsliced schedule, so a block mismatch points at the
// family's EncryptBlock, not at key expansion.
TAES256RoundKeys ExpandKey(const TAES256Key& key) {
    TAES256RoundKeys roundKeys;
    AES256_ExpandKeyInto_Bitsliced(key, roundKeys);
    return roundKeys;
}

// Only the low byte of each 32-bit draw is kept. A fixed seed per test keeps the inputs
// repeatable.
TBytes RandomBytes(std::mt19937& rng, std::size_t count) {
    TBytes bytes(count);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(rng());
    }
    return bytes;
}

TSHA256Digest OpenSslSha256(const TBytes& message) {
    TSHA256Digest digest{};
    unsigned length = 0;
    // EVP_Digest returns 1 on success. The written length is not checked, since the SHA-256 digest
    // always fills the 32 bytes.
    EXPECT_EQ(EVP_Digest(message.data(), message.size(), digest.data(), &length, EVP_sha256(), nullptr), 1);
    return digest;
}

// Always derives 32 bytes, the single PBKDF2 block that Pbkdf2FromKernel reproduces.
TBytes OpenSslPbkdf2(const TBytes& password, const TBytes& salt, unsigned iterations) {
    TBytes out(32);
    EXPECT_EQ(PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()), static_cast<int>(password.size()),
                                salt.data(), static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                                32, out.data()),
              1);
    return out;
}

TAESBlock OpenSslEncryptBlock(const TAES256Key& key, const std::uint8_t* in) {
    TAESBlock out{};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int length = 0;
    EXPECT_EQ(EVP_EncryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr, key.data(), nullptr), 1);
    // With padding off, the 16-byte update yields exactly one ciphertext block and no Final call
    // is needed.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EXPECT_EQ(EVP_EncryptUpdate(ctx, out.data(), &length, in, 16), 1);
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

struct TSealed {
    TBytes Ciphertext;
    TAESBlock Tag{};
};

TSealed OpenSslGcmEncrypt(const TAES256Key& key, const TBytes& iv, const TBytes& plaintext) {
    TSealed sealed;
    sealed.Ciphertext.resize(plaintext.size());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int length = 0;
    // A 12-byte IV is the default GCM IV length in OpenSSL, so no length control is set. Callers
    // must pass at least 12 bytes.
    EXPECT_EQ(EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), iv.data()), 1);
    EXPECT_EQ(
        EVP_EncryptUpdate(ctx, sealed.Ciphertext.data(), &length, plaintext.data(), static_cast<int>(plaintext.size())),
        1);
    EXPECT_EQ(EVP_EncryptFinal_ex(ctx, sealed.Ciphertext.data() + length, &length), 1);
    // The tag can be read only after EncryptFinal_ex, which adds no bytes in GCM.
    EXPECT_EQ(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, sealed.Tag.data()), 1);
    EVP_CIPHER_CTX_free(ctx);
    return sealed;
}

// The engine's GCM steps put together from one kernel family; GHASH is fed in uneven pieces (whole blocks
// except the last) to prove the running state carries over between calls.
TSealed GcmFromKernels(const TAesKernels& k, const TAES256Key& key, const TBytes& iv, const TBytes& plaintext,
                       bool fused) {
    const TAES256RoundKeys roundKeys = ExpandKey(key);
    std::uint8_t h[16] = {};
    // H is the hash subkey, the encryption of the all-zero block, computed in place.
    k.EncryptBlock(roundKeys, h, h);
    std::uint8_t j0[16] = {};
    // For a 96-bit IV, J0 is IV followed by the 32-bit counter 1. J0 masks the tag, and payload
    // blocks start from counter 2.
    std::memcpy(j0, iv.data(), 12);
    j0[15] = 1;
    std::uint8_t counter[16];
    std::memcpy(counter, j0, 16);
    counter[15] = 2;

    TSealed sealed;
    sealed.Ciphertext.resize(plaintext.size());
    std::uint8_t y[16] = {};
    if (fused) {
        k.EncryptAndHash(roundKeys, counter, plaintext.data(), sealed.Ciphertext.data(), plaintext.size(), y, h);
    } else {
        k.CtrXor(roundKeys, counter, plaintext.data(), sealed.Ciphertext.data(), plaintext.size());
        std::size_t done = 0;
        std::size_t piece = 16;
        while (done < plaintext.size()) {
            const std::size_t take = std::min(piece, plaintext.size() - done);
            k.GhashUpdate(y, h, sealed.Ciphertext.data() + done, take);
            done += take;
            // The next piece is the tripled size modulo 400, rounded down to a multiple of 16,
            // plus 16. From 16 this gives 64, 208, 240, 336, 224. Each piece is a whole number of
            // blocks, and only the final take can be short.
            piece = piece * 3 % 400 + 16 - (piece * 3 % 400) % 16;
        }
    }
    std::uint8_t lengths[16] = {};
    // The final GHASH block holds the AAD bit length (zero here) in bytes 0 to 7 and the
    // ciphertext bit length big-endian in bytes 8 to 15. For example, 300 bytes is 2400 bits
    // (0x960), so byte 14 is 0x09 and byte 15 is 0x60.
    const std::uint64_t bits = static_cast<std::uint64_t>(plaintext.size()) * 8;
    for (int i = 0; i < 8; ++i) {
        lengths[15 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    k.GhashUpdate(y, h, lengths, 16);
    std::uint8_t mask[16];
    k.EncryptBlock(roundKeys, j0, mask);
    for (int i = 0; i < 16; ++i) {
        // Tag = GHASH result XOR E(K, J0).
        sealed.Tag[i] = static_cast<std::uint8_t>(y[i] ^ mask[i]);
    }
    return sealed;
}

// SHA-256 of a whole message through a compression kernel, with the FIPS 180-4 padding done here.
TSHA256Digest Sha256FromKernel(const TShaKernels& k, const TBytes& message) {
    // These are the SHA-256 initial hash values.
    std::uint32_t state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    TBytes padded = message;
    padded.push_back(0x80);
    // After the 0x80 byte, zeros pad the length to 56 mod 64, leaving 8 bytes for the bit length.
    // A 55-byte message fits one block, while 56 bytes needs two (128 bytes).
    while (padded.size() % 64 != 56) {
        padded.push_back(0);
    }
    const std::uint64_t bits = static_cast<std::uint64_t>(message.size()) * 8;
    for (int i = 7; i >= 0; --i) {
        padded.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    k.CompressBlocks(state, padded.data(), padded.size() / 64);
    TSHA256Digest digest{};
    for (int i = 0; i < 32; ++i) {
        // The state words are serialised big-endian: byte i comes from word i/4, most significant
        // byte first.
        digest[i] = static_cast<std::uint8_t>(state[i / 4] >> (24 - 8 * (i % 4)));
    }
    return digest;
}

// This is the inverse of the digest serialisation: four big-endian bytes per word.
void WordsFromDigest(const TSHA256Digest& digest, std::uint32_t words[8]) {
    for (int i = 0; i < 8; ++i) {
        words[i] = (std::uint32_t{digest[4 * i]} << 24) | (std::uint32_t{digest[4 * i + 1]} << 16) |
                   (std::uint32_t{digest[4 * i + 2]} << 8) | digest[4 * i + 3];
    }
}

// PBKDF2 (one 32-byte block) whose iterations after the first run in the kernel under test.
TBytes Pbkdf2FromKernel(const TShaKernels& k, const TBytes& password, const TBytes& salt, unsigned iterations) {
    TBytes keyBlock(64, 0);
    // An HMAC key longer than the 64-byte block is hashed first, as in the 65- and 130-byte cases.
    // A key of exactly 64 bytes or less is zero-padded instead.
    if (password.size() > 64) {
        const TSHA256Digest hashed = OpenSslSha256(password);
        std::copy(hashed.begin(), hashed.end(), keyBlock.begin());
    } else {
        std::copy(password.begin(), password.end(), keyBlock.begin());
    }
    TBytes innerPad(64);
    TBytes outerPad(64);
    for (int i = 0; i < 64; ++i) {
        innerPad[i] = keyBlock[i] ^ 0x36;
        outerPad[i] = keyBlock[i] ^ 0x5c;
    }
    std::uint32_t inner[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::uint32_t outer[8];
    std::memcpy(outer, inner, sizeof(inner));
    // After one block each, inner and outer hold the HMAC midstates. The kernel can then hash only
    // the 32-byte U values each round, without recompressing the pads.
    k.CompressBlocks(inner, innerPad.data(), 1);
    k.CompressBlocks(outer, outerPad.data(), 1);

    // U1 = HMAC(P, S || INT(1)), here through OpenSSL's HMAC via the two hashes.
    TBytes innerMessage = innerPad;
    innerMessage.insert(innerMessage.end(), salt.begin(), salt.end());
    // The block index INT(1) is big-endian. Only block 1 is needed, since 32 bytes is one SHA-256
    // output.
    innerMessage.insert(innerMessage.end(), {0, 0, 0, 1});
    const TSHA256Digest innerDigest = OpenSslSha256(innerMessage);
    TBytes outerMessage = outerPad;
    outerMessage.insert(outerMessage.end(), innerDigest.begin(), innerDigest.end());
    std::uint32_t u[8];
    WordsFromDigest(OpenSslSha256(outerMessage), u);
    std::uint32_t t[8];
    // T starts as U1, the PBKDF2 sum after one iteration. The kernel gets the remaining iterations
    // - 1 rounds, so the 1-iteration case passes zero.
    std::memcpy(t, u, sizeof(u));
    k.Pbkdf2Iterate(inner, outer, u, t, iterations - 1);
    TBytes result(32);
    for (int i = 0; i < 32; ++i) {
        result[i] = static_cast<std::uint8_t>(t[i / 4] >> (24 - 8 * (i % 4)));
    }
    return result;
}

// Prints every family with its status, including those this CPU lacks, but returns copies of the
// available ones only. Portable families are always available, so each test runs at least once.
template <typename TFamily> std::vector<TFamily> Runnable(const std::vector<TFamily>& families, const char* what) {
    std::vector<TFamily> runnable;
    for (const auto& family : families) {
        if (family.Available) {
            runnable.push_back(family);
        }
        std::printf("[ paths    ] %s %s: %s\n", what, family.Name.c_str(),
                    family.Available ? "ran" : "not available on this CPU, skipped");
    }
    return runnable;
}

} // namespace

TEST(AccelSha256, CompressionMatchesOpenSslForEveryLength) {
    std::mt19937 rng(7001);
    for (const auto& k : Runnable(ShaKernelFamilies(), "SHA-256")) {
        SCOPED_TRACE(k.Name);
        // Lengths 0 to 300 cover every padding split: one block up to 55 bytes, two at 56, and
        // several beyond. ASSERT_EQ ends the whole test at the first mismatch, skipping the later
        // families.
        for (std::size_t length = 0; length <= 300; ++length) {
            const TBytes message = RandomBytes(rng, length);
            ASSERT_EQ(Sha256FromKernel(k, message), OpenSslSha256(message)) << "length " << length;
        }
        const TBytes large = RandomBytes(rng, 100000);
        EXPECT_EQ(Sha256FromKernel(k, large), OpenSslSha256(large));
    }
}

TEST(AccelPbkdf2, IterationLoopMatchesOpenSsl) {
    struct TCase {
        std::size_t PasswordLength;
        std::size_t SaltLength;
        unsigned Iterations;
    };
    // The cases cover an empty password and salt, a single iteration, and keys of 63, 64 and 65
    // bytes around the hash-first threshold.
    const TCase cases[] = {{0, 16, 1},  {1, 16, 2},  {8, 0, 3},      {32, 16, 17},  {63, 5, 100},
                           {64, 16, 2}, {65, 16, 9}, {130, 40, 250}, {12, 16, 4096}};
    std::mt19937 rng(7002);
    for (const auto& k : Runnable(ShaKernelFamilies(), "PBKDF2")) {
        SCOPED_TRACE(k.Name);
        for (const auto& c : cases) {
            const TBytes password = RandomBytes(rng, c.PasswordLength);
            const TBytes salt = RandomBytes(rng, c.SaltLength);
            EXPECT_EQ(Pbkdf2FromKernel(k, password, salt, c.Iterations), OpenSslPbkdf2(password, salt, c.Iterations))
                << "password " << c.PasswordLength << " salt " << c.SaltLength << " iterations " << c.Iterations;
        }
    }
}

TEST(AccelAes, KeyExpansionAndBlockMatchOpenSsl) {
    std::mt19937 rng(7003);
    for (const auto& k : Runnable(AesKernelFamilies(), "AES-256 block")) {
        SCOPED_TRACE(k.Name);
        for (int trial = 0; trial < 200; ++trial) {
            TAES256Key key;
            const TBytes keyBytes = RandomBytes(rng, 32);
            std::copy(keyBytes.begin(), keyBytes.end(), key.begin());
            const TBytes block = RandomBytes(rng, 16);
            std::uint8_t out[16];
            k.EncryptBlock(ExpandKey(key), block.data(), out);
            const TAESBlock expected = OpenSslEncryptBlock(key, block.data());
            ASSERT_EQ(0, std::memcmp(out, expected.data(), 16)) << "trial " << trial;
        }
    }
}

TEST(AccelAes, CounterWrapsInItsLast32BitsOnly) {
    // OpenSSL's CTR mode carries into byte 11, GCM's inc32 does not; so the keystream is checked block by block
    // against single-block encryptions of the expected counters.
    std::mt19937 rng(7004);
    TAES256Key key;
    const TBytes keyBytes = RandomBytes(rng, 32);
    std::copy(keyBytes.begin(), keyBytes.end(), key.begin());
    std::uint8_t start[16];
    std::memset(start, 0xA5, 12);
    // The counter's last 32 bits start at 0xFFFFFFFA, so the seventh block (i = 6) wraps to zero.
    start[12] = start[13] = start[14] = 0xFF;
    start[15] = 0xFA;
    const std::size_t blocks = 19;
    for (const auto& k : Runnable(AesKernelFamilies(), "AES-256 counter")) {
        SCOPED_TRACE(k.Name);
        // Encrypting zeros makes the output the keystream itself. 19 blocks minus 5 bytes is 299
        // bytes, so the last block is 11 bytes long.
        TBytes zeros(16 * blocks - 5, 0);
        TBytes keystream(zeros.size());
        std::uint8_t counter[16];
        std::memcpy(counter, start, 16);
        k.CtrXor(ExpandKey(key), counter, zeros.data(), keystream.data(), zeros.size());
        // Left advanced by one per block used, the short last one included, and wrapped in 32 bits.
        EXPECT_EQ(0, std::memcmp(counter, start, 12));
        EXPECT_EQ(counter[12], 0);
        EXPECT_EQ(counter[13], 0);
        EXPECT_EQ(counter[14], 0);
        // 0xFFFFFFFA + 19 blocks = 0x10000000D, which wraps in 32 bits to 0x0000000D, with bytes 0
        // to 11 untouched.
        EXPECT_EQ(counter[15], 0x0D);
        for (std::size_t i = 0; i < blocks; ++i) {
            std::uint8_t counter[16];
            std::memcpy(counter, start, 12);
            const std::uint32_t value = 0xFFFFFFFAu + static_cast<std::uint32_t>(i);
            for (int j = 0; j < 4; ++j) {
                counter[12 + j] = static_cast<std::uint8_t>(value >> (24 - 8 * j));
            }
            const TAESBlock expected = OpenSslEncryptBlock(key, counter);
            // Only the bytes actually used are compared, so 11 bytes for the final block i = 18.
            const std::size_t bytes = std::min<std::size_t>(16, keystream.size() - 16 * i);
            EXPECT_EQ(0, std::memcmp(keystream.data() + 16 * i, expected.data(), bytes)) << "block " << i;
        }
    }
}

TEST(AccelGcm, KernelsMatchOpenSslGcm) {
    std::mt19937 rng(7005);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 300; ++n) {
        lengths.push_back(n);
    }
    // Beyond 0 to 300, these lengths sit around 1 KiB block-count edges and include a long buffer
    // with an odd tail.
    lengths.insert(lengths.end(), {1023, 1024, 1025, 4096 + 13, 65536 + 128 + 7});
    for (const auto& k : Runnable(AesKernelFamilies(), "GCM")) {
        SCOPED_TRACE(k.Name);
        for (const std::size_t length : lengths) {
            TAES256Key key;
            const TBytes keyBytes = RandomBytes(rng, 32);
            std::copy(keyBytes.begin(), keyBytes.end(), key.begin());
            const TBytes iv = RandomBytes(rng, 12);
            const TBytes plaintext = RandomBytes(rng, length);
            const TSealed expected = OpenSslGcmEncrypt(key, iv, plaintext);
            for (const bool fused : {false, true}) {
                // Each available family is checked unfused. The fused pass runs only for families
                // that supply EncryptAndHash, and both passes must match the same OpenSSL result.
                if (fused && k.EncryptAndHash == nullptr) {
                    continue;
                }
                const TSealed actual = GcmFromKernels(k, key, iv, plaintext, fused);
                ASSERT_EQ(actual.Ciphertext, expected.Ciphertext) << "length " << length << " fused " << fused;
                ASSERT_EQ(actual.Tag, expected.Tag) << "length " << length << " fused " << fused;
            }
        }
    }
}
