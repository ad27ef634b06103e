// ctgrind-style proof that the portable GCM path neither branches nor indexes memory on secret data.
//
// Memcheck tracks which bytes are "undefined" and reports any conditional jump or memory address that depends on
// them. Marking the key and the plaintext undefined turns that into a secret-flow check: a clean run under
// valgrind means no branch and no address was derived from them. Outside valgrind the client requests do nothing
// and these tests only run the code. ctest runs them under valgrind (see CMakeLists.txt); the control case runs
// the byte-oriented table cipher the same way and must be reported, which shows the check can see a leak.
#include "crypto/accel_kernels.h"
#include "crypto/crypto_dispatch.h"

#include <gtest/gtest.h>
#include <valgrind/memcheck.h>

#include <vector>

namespace {

struct TSecrets {
    TAES256Key Key{};
    std::vector<std::uint8_t> Plaintext = std::vector<std::uint8_t>(1000);

    TSecrets() {
        for (std::size_t i = 0; i < Key.size(); ++i) {
            Key[i] = static_cast<std::uint8_t>(i * 7 + 1);
        }
        for (std::size_t i = 0; i < Plaintext.size(); ++i) {
            Plaintext[i] = static_cast<std::uint8_t>(i);
        }
        VALGRIND_MAKE_MEM_UNDEFINED(Key.data(), Key.size());
        VALGRIND_MAKE_MEM_UNDEFINED(Plaintext.data(), Plaintext.size());
    }
};

// Results may be published: declassify them so that gtest's own use of them is not reported.
template <typename T> void Declassify(const T* data, std::size_t count) {
    VALGRIND_MAKE_MEM_DEFINED(data, count * sizeof(T));
}

} // namespace

TEST(ConstantTime, BitslicedGcmHasNoSecretBranchOrIndex) {
    TSecrets secrets;
    TAES256RoundKeys roundKeys = AES256_ExpandKey_Bitsliced(secrets.Key);
    std::uint8_t h[16] = {};
    AES256_EncryptBlock_Bitsliced(roundKeys, h, h);
    std::uint8_t counter[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 2};
    std::vector<std::uint8_t> ciphertext(secrets.Plaintext.size());
    GCM_CtrXor_Bitsliced(roundKeys, counter, secrets.Plaintext.data(), ciphertext.data(), ciphertext.size());
    std::uint8_t y[16] = {};
    GHASH_Update_CT(y, h, ciphertext.data(), ciphertext.size());
    Declassify(y, 16);
    Declassify(ciphertext.data(), ciphertext.size());
    Declassify(counter, 16);
    SUCCEED();
}

TEST(ConstantTime, TableCipherIsCaught) {
    TSecrets secrets;
    TAES256RoundKeys roundKeys = AES256_ExpandKey_Bitsliced(secrets.Key);
    std::uint8_t block[16] = {};
    AES256_EncryptBlock16_Portable(roundKeys, block, block);
    Declassify(block, 16);
    SUCCEED();
}
