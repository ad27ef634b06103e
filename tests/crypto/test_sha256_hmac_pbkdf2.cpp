// SHA-256 against FIPS 180-4 examples and the block-boundary lengths, HMAC-SHA256 against RFC 4231, PBKDF2 against
// RFC 7914 section 11, the document key against OpenSSL, and the random source.
#include "crypto/crypto_internal.h"
#include "hex_codec.h"
#include "stack_residue.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace {

std::string Sha256Hex(std::string_view message) {
    const TBytes bytes = BytesOf(message);
    // SHA256_Digest takes a 32-bit length, hence the cast.
    return ToHex(SHA256_Digest(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
}

struct TDigestCase {
    std::string Message;
    const char* Digest;
};

// Each digest case runs through both tests below, one-shot and byte by byte.
class Sha256Known : public testing::TestWithParam<TDigestCase> {};

TEST_P(Sha256Known, DigestMatches) {
    EXPECT_EQ(Sha256Hex(GetParam().Message), GetParam().Digest);
}

// Feeding one byte at a time makes the context buffer every byte, completing a block at each 64th.
TEST_P(Sha256Known, ByteByByteUpdateGivesSameDigest) {
    TSHA256Context ctx;
    SHA256_Init(ctx);
    for (const char c : GetParam().Message) {
        const auto byte = static_cast<std::uint8_t>(c);
        SHA256_Update(ctx, &byte, 1);
    }
    TSHA256Digest digest;
    SHA256_Final(ctx, digest);
    EXPECT_EQ(ToHex(digest), GetParam().Digest);
}

// 55 bytes still pad into one block, 56 need a second one; 63, 64 and 65 sit around the block boundary.
INSTANTIATE_TEST_SUITE_P(
    Fips180, Sha256Known,
    testing::Values(
        TDigestCase{"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        TDigestCase{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        TDigestCase{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                    "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        TDigestCase{"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmn"
                    "opqrstnopqrstu",
                    "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        TDigestCase{std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        TDigestCase{std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        TDigestCase{std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        TDigestCase{std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        TDigestCase{std::string(65, 'a'), "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
        TDigestCase{std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}));

struct THmacCase {
    const char* Name;
    TBytes Key;
    TBytes Message;
    const char* Mac; // RFC 4231 case 5 publishes only the first 128 bits
};

class HmacRfc4231 : public testing::TestWithParam<THmacCase> {};

TEST_P(HmacRfc4231, MacMatches) {
    const THmacCase& c = GetParam();
    const std::string mac = ToHex(HMAC_SHA256(c.Key.data(), c.Key.size(), c.Message.data(), c.Message.size()));
    // Only the first characters, as many as the expected MAC has, are compared. This gives 32 hex
    // characters for the truncated case and all 64 for the others.
    EXPECT_EQ(mac.substr(0, std::string_view(c.Mac).size()), c.Mac);
}

// The counter is unsigned rather than uint8_t, so a range ending at 0xff stops instead of wrapping
// forever.
TBytes Range(std::uint8_t first, std::uint8_t last) {
    TBytes bytes;
    for (unsigned b = first; b <= last; ++b) {
        bytes.push_back(static_cast<std::uint8_t>(b));
    }
    return bytes;
}

// The generator names each test after Name, so the names must stay unique and valid as
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Rfc4231, HmacRfc4231,
    testing::Values(
        THmacCase{"Case1", TBytes(20, 0x0b), BytesOf("Hi There"),
                  "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        THmacCase{"Case2ShortKey", BytesOf("Jefe"), BytesOf("what do ya want for nothing?"),
                  "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        THmacCase{"Case3", TBytes(20, 0xaa), TBytes(50, 0xdd),
                  "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        THmacCase{"Case4", Range(0x01, 0x19), TBytes(50, 0xcd),
                  "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        THmacCase{"Case5Truncated", TBytes(20, 0x0c), BytesOf("Test With Truncation"),
                  "a3b6167473100ee06e0c796c2955552b"},
        THmacCase{"Case6LongKey", TBytes(131, 0xaa), BytesOf("Test Using Larger Than Block-Size Key - Hash Key First"),
                  "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        THmacCase{"Case7LongKeyLongData", TBytes(131, 0xaa),
                  BytesOf("This is a test using a larger than block-size key and a larger than block-size data. The "
                          "key needs to be hashed before being used by the HMAC algorithm."),
                  "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"}),
    [](const testing::TestParamInfo<THmacCase>& info) { return info.param.Name; });

TEST(Pbkdf2Rfc7914, OneIteration) {
    const TBytes dk = PBKDF2_HMAC_SHA256(BytesOf("passwd"), BytesOf("salt"), 1, 64);
    EXPECT_EQ(ToHex(dk), "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
}

TEST(Pbkdf2Rfc7914, EightyThousandIterations) {
    const TBytes dk = PBKDF2_HMAC_SHA256(BytesOf("Password"), BytesOf("NaCl"), 80000, 64);
    EXPECT_EQ(ToHex(dk), "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                         "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
}

// A requested length of 0 yields an empty result rather than a block.
TEST(Pbkdf2, ZeroLengthGivesNothing) {
    EXPECT_TRUE(PBKDF2_HMAC_SHA256(BytesOf("pw"), BytesOf("salt"), 1, 0).empty());
}

// The reference key from OpenSSL's PBKDF2 at 100000 iterations with SHA-256. EXPECT_EQ with 1
// checks that the call succeeded.
TAES256Key OpenSslDocumentKey(const std::string& password, const TBytes& salt) {
    TAES256Key key{};
    EXPECT_EQ(PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                                static_cast<int>(salt.size()), 100000, EVP_sha256(), static_cast<int>(key.size()),
                                key.data()),
              1);
    return key;
}

TEST(DeriveKey, MatchesOpenSslAtDocumentIterations) {
    const TBytes salt = FromHex("000102030405060708090a0b0c0d0e0f");
    // The empty password is compared too, and must give a key different from that of "x".
    EXPECT_EQ(ToHex(DeriveKey("", salt)), ToHex(OpenSslDocumentKey("", salt)));
    EXPECT_EQ(ToHex(DeriveKey("x", salt)), ToHex(OpenSslDocumentKey("x", salt)));
    EXPECT_NE(DeriveKey("", salt), DeriveKey("x", salt));
    // KDF_ITERATIONS is held to the iteration count the reference uses.
    EXPECT_EQ(KDF_ITERATIONS, 100000u);
}

// The keyed HMAC states are all an attacker needs to test passwords against a document: none may be left in the
// frames of the kernels that ran the 100000 iterations.
TEST(DeriveKey, LeavesNoKeyedStateOnTheStack) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "reads the stack below its frame on purpose";
#endif
    const std::string password = "correct horse battery staple";
    std::vector<std::vector<std::uint8_t>> pieces;
    {
        // The keyed inner and outer states are computed here only to collect their words as the
        // patterns to search for. The scope ends them before the derivation runs.
        THMACKeyState state;
        HMAC_SHA256_PrepareKey(reinterpret_cast<const std::uint8_t*>(password.data()), password.size(), state);
        stack_residue::AddWords(state.Inner, pieces);
        stack_residue::AddWords(state.Outer, pieces);
    }
    // Clears what computing the states here left on the stack, so only residue from DeriveKey can
    // match.
    WipeKernelStack(); // what working out the states here left behind
    const TBytes salt(16, 7);
    (void)DeriveKey(password, salt);
    // Searches the stack below this frame, where the derivation's kernels ran, for any collected
    // word.
    EXPECT_FALSE(stack_residue::HoldsAny(stack_residue::BelowCaller(), pieces));
}

TEST(DeriveKey, SaltChangesTheKey) {
    const TBytes salt = FromHex("000102030405060708090a0b0c0d0e0f");
    TBytes otherSalt = salt;
    // Flipping the lowest bit of the last salt byte must change the key.
    otherSalt[15] ^= 1;
    // The password holds non-ASCII characters, so it is hashed as multi-byte text.
    EXPECT_NE(DeriveKey("pässwörd", salt), DeriveKey("pässwörd", otherSalt));
}

TEST(RandomBytes, ZeroCountGivesEmpty) {
    EXPECT_TRUE(GenerateRandomBytes(0).empty());
}

TEST(RandomBytes, SixteenBytesDifferBetweenCalls) {
    const TBytes first = GenerateRandomBytes(16);
    const TBytes second = GenerateRandomBytes(16);
    EXPECT_EQ(first.size(), 16u);
    EXPECT_EQ(second.size(), 16u);
    EXPECT_NE(first, second);
}

TEST(RandomBytes, LargeRequestIsFilledCompletely) {
    // getrandom hands out at most 32 MiB minus one per call; the rest must be fetched, not left zero.
    const TBytes bytes = GenerateRandomBytes(40u << 20);
    ASSERT_EQ(bytes.size(), 40u << 20);
    // The last 64 bytes come from beyond the first call's limit, so their being nonzero shows the
    // remainder was fetched.
    const TBytes tail(bytes.end() - 64, bytes.end());
    EXPECT_NE(tail, TBytes(64, 0));
}

TEST(RandomBytes, FailureMessageCarriesHexStatus) {
    // The first message shows the status in hex and the second shows errno as a decimal number.
    EXPECT_EQ(RandomSourceFailureMessage(0xc000000d), "BCryptGenRandom failed: 0xc000000d");
    EXPECT_EQ(GetrandomFailureMessage(38), "getrandom failed: errno 38");
}

} // namespace
