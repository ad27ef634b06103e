// ctgrind-style proof that the portable path neither branches nor indexes memory on secret data.
//
// Memcheck tracks which bytes are "undefined" and reports any conditional jump or memory address that depends on
// them. Marking the key, the password and the plaintext undefined turns that into a secret-flow check: a clean
// run under valgrind means no branch and no address was derived from them, all the way through the public
// AES256GCM_Encrypt (key schedule, hash subkey, counter mode, GHASH, tag) and PBKDF2. Decryption runs the same
// kernels (GHASH over the ciphertext, then counter mode); its one intended branch is on the verification result.
//
// Outside valgrind the client requests do nothing and the test only runs the code. ctest runs it under valgrind
// with LOCKLEAF_CRYPTO_PATH=portable, which must be clean, and with LOCKLEAF_CRYPTO_PATH=reference (the table
// S-box), which must be reported: the control that shows the check can see a leak.
#include "crypto/crypto_dispatch.h"

#include <gtest/gtest.h>

// Without valgrind's header (valgrind not installed) the marks do nothing, as they do outside valgrind anyway.
#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#else
#define VALGRIND_MAKE_MEM_UNDEFINED(address, length) ((void)(address), (void)(length))
#define VALGRIND_MAKE_MEM_DEFINED(address, length) ((void)(address), (void)(length))
#endif

#include <cstdio>
#include <string>

namespace {

template <typename T> void MarkSecret(const T* data, std::size_t count) {
    VALGRIND_MAKE_MEM_UNDEFINED(data, count * sizeof(T));
}

// Results may be published: declassify them so that gtest's own use of them is not reported.
template <typename T> void Declassify(const T* data, std::size_t count) {
    VALGRIND_MAKE_MEM_DEFINED(data, count * sizeof(T));
}

} // namespace

TEST(ConstantTime, EncryptionAndKeyDerivationHaveNoSecretBranchOrIndex) {
    std::printf("[ path     ] %s\n", CryptoPathName(ActiveCryptoPath()));
    TAES256Key key;
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    TBytes plaintext(1000);
    for (std::size_t i = 0; i < plaintext.size(); ++i) {
        plaintext[i] = static_cast<std::uint8_t>(i);
    }
    const TBytes iv(12, 0x42);
    MarkSecret(key.data(), key.size());
    MarkSecret(plaintext.data(), plaintext.size());

    TBytes ciphertext;
    TAESBlock tag;
    AES256GCM_Encrypt(key, iv, plaintext, ciphertext, tag);
    Declassify(ciphertext.data(), ciphertext.size());
    Declassify(tag.data(), tag.size());

    const std::string password = "a secret password";
    MarkSecret(password.data(), password.size());
    TBytes derived = PBKDF2_HMAC_SHA256(
        TByteSpan(reinterpret_cast<const std::uint8_t*>(password.data()), password.size()), iv, 3, 32);
    Declassify(derived.data(), derived.size());
    EXPECT_EQ(derived.size(), 32u);
}
