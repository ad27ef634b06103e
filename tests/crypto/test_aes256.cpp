// AES-256 against FIPS-197 (appendix A.3 key expansion, appendix C.3 example) and the GCM hash subkeys of the
// published AES-256 GCM test cases.
#include "crypto/crypto_dispatch.h"
#include "hex_codec.h"

#include <gtest/gtest.h>

namespace {

// AES-256 has 14 rounds, so the schedule holds 4 × 15 = 60 words. Each word packs four key bytes
// big-endian, so the first eight words are the key itself, read four bytes at a time.
TEST(AES256, KeyExpansionMatchesFips197AppendixA3) {
    const auto key = ArrayFromHex<TAES256Key>("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const TAES256RoundKeys expected{
        0x603deb10, 0x15ca71be, 0x2b73aef0, 0x857d7781, 0x1f352c07, 0x3b6108d7, 0x2d9810a3, 0x0914dff4, 0x9ba35411,
        0x8e6925af, 0xa51a8b5f, 0x2067fcde, 0xa8b09c1a, 0x93d194cd, 0xbe49846e, 0xb75d5b9a, 0xd59aecb8, 0x5bf3c917,
        0xfee94248, 0xde8ebe96, 0xb5a9328a, 0x2678a647, 0x98312229, 0x2f6c79b3, 0x812c81ad, 0xdadf48ba, 0x24360af2,
        0xfab8b464, 0x98c5bfc9, 0xbebd198e, 0x268c3ba7, 0x09e04214, 0x68007bac, 0xb2df3316, 0x96e939e4, 0x6c518d80,
        0xc814e204, 0x76a9fb8a, 0x5025c02d, 0x59c58239, 0xde136967, 0x6ccc5a71, 0xfa256395, 0x9674ee15, 0x5886ca5d,
        0x2e2f31d7, 0x7e0af1fa, 0x27cf73c3, 0x749c47ab, 0x18501dda, 0xe2757e4f, 0x7401905a, 0xcafaaae3, 0xe4d59b34,
        0x9adf6ace, 0xbd10190d, 0xfe4890d1, 0xe6188d0b, 0x046df344, 0x706c631e};
    EXPECT_EQ(AES256_ExpandKey(key), expected);
}

// All fields are lowercase hex. The expected ciphertext is compared as text against ToHex, so its
// letter case matters.
struct TBlockCase {
    const char* Name;
    const char* Key;
    const char* Plaintext;
    const char* Ciphertext;
};

// FIPS-197 C.3, and E(K, 0^128) = H for the AES-256 GCM test cases 13/14 and 15/16.
const TBlockCase BlockCases[] = {
    {"Fips197C3", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    {"GcmSubkeyZeroKey", "0000000000000000000000000000000000000000000000000000000000000000",
     "00000000000000000000000000000000", "dc95c078a2408989ad48a21492842087"},
    {"GcmSubkeyFeffe992", "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308",
     "00000000000000000000000000000000", "acbef20579b4b8ebce889bac8732dad7"},
};

// Each entry of BlockCases is run once per test below, under its Name.
class AES256Block : public testing::TestWithParam<TBlockCase> {};

// Goes through the key schedule and the array-returning block function, comparing the result in
// hex.
TEST_P(AES256Block, EncryptsToPublishedCiphertext) {
    const TBlockCase& c = GetParam();
    const auto roundKeys = AES256_ExpandKey(ArrayFromHex<TAES256Key>(c.Key));
    EXPECT_EQ(ToHex(AES256_EncryptBlock(roundKeys, ArrayFromHex<TAESBlock>(c.Plaintext))), c.Ciphertext);
}

// Checks both entry points with the output written over the input. The first does it through
// assignment of the returned array. The second passes the same pointer as source and destination
// to the raw 16-byte function, which must therefore read the whole block before writing any of it.
TEST_P(AES256Block, InPlaceEqualsOutOfPlace) {
    const TBlockCase& c = GetParam();
    const auto roundKeys = AES256_ExpandKey(ArrayFromHex<TAES256Key>(c.Key));
    auto block = ArrayFromHex<TAESBlock>(c.Plaintext);
    block = AES256_EncryptBlock(roundKeys, block);
    EXPECT_EQ(ToHex(block), c.Ciphertext);

    auto raw = ArrayFromHex<TAESBlock>(c.Plaintext);
    AES256_EncryptBlock16(roundKeys, raw.data(), raw.data());
    EXPECT_EQ(ToHex(raw), c.Ciphertext);
}

// The lambda turns each case's Name into the test name shown in the gtest output.
INSTANTIATE_TEST_SUITE_P(Published, AES256Block, testing::ValuesIn(BlockCases),
                         [](const testing::TestParamInfo<TBlockCase>& info) { return info.param.Name; });

// Each name must parse to its path, and each path must print back to the same name, so the two
// functions stay each other's inverse.
TEST(CryptoPath, EveryPathIsKnownByItsName) {
    const std::pair<const char*, TCryptoPath> paths[] = {{"reference", TCryptoPath::Reference},
                                                         {"portable", TCryptoPath::Portable},
                                                         {"shani", TCryptoPath::ShaNi},
                                                         {"aesni", TCryptoPath::AesNi},
                                                         {"shani+aesni", TCryptoPath::ShaNiAesNi}};
    for (const auto& [name, path] : paths) {
        EXPECT_EQ(ParseCryptoPath(name), path) << name;
        EXPECT_STREQ(CryptoPathName(path), name);
    }
    // An unknown name gives nullopt rather than falling back to some default path.
    EXPECT_EQ(ParseCryptoPath("no-such-path"), std::nullopt);
    // These two paths need no special processor instructions, so they must be available on any
    // machine the tests run on. The other three depend on the CPU and are not asserted.
    EXPECT_TRUE(CryptoPathAvailable(TCryptoPath::Reference));
    EXPECT_TRUE(CryptoPathAvailable(TCryptoPath::Portable));
}

} // namespace
