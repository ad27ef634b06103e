// AES-256-GCM against the published test cases 13, 14 and 15 (96-bit IV, no additional data), plus the
// refusal properties: any flipped bit fails, a wrong IV length is a programming error in both directions.
#include "crypto/crypto_dispatch.h"
#include "crypto/crypto_internal.h"
#include "hex_codec.h"
#include "stack_residue.h"

#include <gtest/gtest.h>

namespace {

struct TGcmCase {
    const char* Name;
    const char* Key;
    const char* IV;
    const char* Plaintext;
    const char* Ciphertext;
    const char* Tag;
};

// Published vectors with 96-bit IVs and no additional data: an empty plaintext, one zero block,
// and 64 bytes under a non-zero key.
const TGcmCase PublishedCases[] = {
    {"Case13EmptyPlaintext", "0000000000000000000000000000000000000000000000000000000000000000",
     "000000000000000000000000", "", "", "530f8afbc74536b9a963b4f1c4cb738b"},
    {"Case14OneZeroBlock", "0000000000000000000000000000000000000000000000000000000000000000",
     "000000000000000000000000", "00000000000000000000000000000000", "cea7403d4d606b6e074ec5d3baf39d18",
     "d0d1c8a799996bf0265b98b5d48ab919"},
    {"Case15SixtyFourBytes", "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308",
     "cafebabefacedbaddecaf888",
     "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de6"
     "57ba637b391aafd255",
     "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0a"
     "bcc9f662898015ad",
     "b094dac5d93471bdec1a502270e3cc6c"},
};

class GcmPublished : public testing::TestWithParam<TGcmCase> {};

TEST_P(GcmPublished, EncryptReproducesCiphertextAndTag) {
    const TGcmCase& c = GetParam();
    // Pre-filled output must be replaced, not appended to, so stale bytes would show in the hex
    // compare.
    TBytes ciphertext{0xde, 0xad};
    TAESBlock tag{};
    AES256GCM_Encrypt(ArrayFromHex<TAES256Key>(c.Key), FromHex(c.IV), FromHex(c.Plaintext), ciphertext, tag);
    EXPECT_EQ(ToHex(ciphertext), c.Ciphertext);
    EXPECT_EQ(ToHex(tag), c.Tag);
}

TEST_P(GcmPublished, DecryptVerifiesAndReturnsPlaintext) {
    const TGcmCase& c = GetParam();
    TBytes plaintext{0xde, 0xad};
    ASSERT_TRUE(AES256GCM_Decrypt(ArrayFromHex<TAES256Key>(c.Key), FromHex(c.IV), FromHex(c.Ciphertext),
                                  ArrayFromHex<TAESBlock>(c.Tag), plaintext));
    EXPECT_EQ(ToHex(plaintext), c.Plaintext);
}

// Every single-bit change of ciphertext or tag must be caught, and no plaintext may come out of a failed check.
TEST_P(GcmPublished, AnyFlippedBitIsRefusedWithEmptyPlaintext) {
    const TGcmCase& c = GetParam();
    const auto key = ArrayFromHex<TAES256Key>(c.Key);
    const TBytes iv = FromHex(c.IV);
    const TBytes ciphertext = FromHex(c.Ciphertext);
    const auto tag = ArrayFromHex<TAESBlock>(c.Tag);
    // Flips each ciphertext bit in turn. For the empty case the loop runs zero times and only the
    // tag bits are tested. The {1, 2, 3} output must come back empty after every refusal.
    for (std::size_t bit = 0; bit < 8 * ciphertext.size(); ++bit) {
        TBytes damaged = ciphertext;
        damaged[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        TBytes plaintext{1, 2, 3};
        EXPECT_FALSE(AES256GCM_Decrypt(key, iv, damaged, tag, plaintext)) << "ciphertext bit " << bit;
        EXPECT_TRUE(plaintext.empty());
    }
    for (std::size_t bit = 0; bit < 128; ++bit) {
        TAESBlock damaged = tag;
        damaged[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        TBytes plaintext{1, 2, 3};
        EXPECT_FALSE(AES256GCM_Decrypt(key, iv, ciphertext, damaged, plaintext)) << "tag bit " << bit;
        EXPECT_TRUE(plaintext.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Published, GcmPublished, testing::ValuesIn(PublishedCases),
                         [](const testing::TestParamInfo<TGcmCase>& info) { return info.param.Name; });

// Counter mode run over the buffer it reads gives the published ciphertext of case 15 (first counter J0 + 1).
// The hash key H and its powers let an attacker forge tags: none may be left in the frames of the kernels once
// encryption or decryption is done, whatever the length (the AES-NI kernels use the powers from 128 bytes on).
TEST(GcmKernelStack, LeavesNoHashKeyBehind) {
#if defined(__SANITIZE_ADDRESS__)
    // Reading beneath the current frame is exactly what the address sanitizer reports, so the test
    // cannot run under it.
    GTEST_SKIP() << "reads the stack below its frame on purpose";
#endif
    const TAES256Key key = ArrayFromHex<TAES256Key>(PublishedCases[2].Key);
    const TBytes iv = FromHex(PublishedCases[2].IV);
    std::vector<std::vector<std::uint8_t>> pieces;
    {
        TAESBlock h{};
        h = AES256_EncryptBlock(AES256_ExpandKey(key), h);
        TAESBlock power = h;
        for (int i = 0; i < 8; ++i) {
            stack_residue::AddBlockHalves(power, pieces);
            GCM_GFMultiply(power.data(), h.data(), power.data());
        }
    }
    WipeKernelStack(); // what working out H here left behind
    // 40 bytes stays under the 128-byte point where the AES-NI kernels start using the powers, and
    // 4096 is well above it. Both paths are checked.
    for (const std::size_t size : {std::size_t{40}, std::size_t{4096}}) {
        SCOPED_TRACE(size);
        const TBytes plaintext(size, 0x5a);
        TBytes ciphertext;
        TAESBlock tag;
        AES256GCM_Encrypt(key, iv, plaintext, ciphertext, tag);
        // The stack is copied right after the engine call returns, before anything else can
        // overwrite the frames it left.
        EXPECT_FALSE(stack_residue::HoldsAny(stack_residue::BelowCaller(), pieces)) << "encrypt";
        TBytes opened;
        ASSERT_TRUE(AES256GCM_Decrypt(key, iv, ciphertext, tag, opened));
        EXPECT_FALSE(stack_residue::HoldsAny(stack_residue::BelowCaller(), pieces)) << "decrypt";
    }
}

TEST(GcmCounterMode, InPlaceEqualsPublishedCiphertext) {
    const TGcmCase& c = PublishedCases[2];
    const auto roundKeys = AES256_ExpandKey(ArrayFromHex<TAES256Key>(c.Key));
    // The IV followed by 00000002 is J0 + 1, the first counter GCM uses for data.
    auto counter = ArrayFromHex<TAESBlock>(std::string(c.IV) + "00000002");
    TBytes buffer = FromHex(c.Plaintext);
    GCM_CtrXor(roundKeys, counter.data(), buffer.data(), buffer.data(), buffer.size());
    EXPECT_EQ(ToHex(buffer), c.Ciphertext);
    // 64 bytes are four blocks using counters 2 to 5, so the counter is left at 6, the next unused
    // value.
    EXPECT_EQ(ToHex(counter), std::string(c.IV) + "00000006");
}

// A counter whose last word is all ones wraps to zero without carrying into the IV bytes.
TEST(GcmCounterMode, Inc32WrapsWithinLastFourBytes) {
    // Zero key and zero input, so the output is just the keystream. The two blocks use counters
    // ...ffffffff and then ...00000000.
    const auto roundKeys = AES256_ExpandKey(TAES256Key{});
    auto counter = ArrayFromHex<TAESBlock>("00000000000000000000000affffffff");
    TBytes zeros(32);
    GCM_CtrXor(roundKeys, counter.data(), zeros.data(), zeros.data(), zeros.size());
    EXPECT_EQ(ToHex(counter), "00000000000000000000000a00000001");
    // The second 16 bytes must be E(K, ...0a00000000). This shows the wrap stayed in the last four
    // bytes and did not carry into byte 11.
    EXPECT_EQ(ToHex(TBytes(zeros.begin() + 16, zeros.end())),
              ToHex(AES256_EncryptBlock(roundKeys, ArrayFromHex<TAESBlock>("00000000000000000000000a00000000"))));
}

class GcmWrongIvLength : public testing::TestWithParam<std::size_t> {};

// Catches any runtime_error and records through dynamic_cast whether it is an engine error. A call
// that does not throw gives "no error", which fails the message compare.
template <typename Call> std::string ErrorOf(Call call, bool& isEngineError) {
    try {
        call();
    } catch (const std::runtime_error& e) {
        isEngineError = dynamic_cast<const ELockleafCrypto*>(&e) != nullptr;
        return e.what();
    }
    return "no error";
}

TEST_P(GcmWrongIvLength, EncryptRaisesGeneralError) {
    const TBytes iv(GetParam());
    TBytes ciphertext;
    TAESBlock tag{};
    // Starts true, so the later EXPECT_FALSE only passes if a non-engine error was caught and
    // reset the flag.
    bool isEngineError = true;
    EXPECT_EQ(ErrorOf(
                  [&] {
                      AES256GCM_Encrypt(TAES256Key{}, iv, TBytes{1, 2, 3}, ciphertext, tag);
                  },
                  isEngineError),
              "AES256GCM_Encrypt: IV must be 12 bytes");
    EXPECT_FALSE(isEngineError);
}

TEST_P(GcmWrongIvLength, DecryptRaisesGeneralErrorWithPlaintextAlreadyEmpty) {
    const TBytes iv(GetParam());
    TBytes plaintext{1, 2, 3};
    bool isEngineError = true;
    EXPECT_EQ(ErrorOf(
                  [&] {
                      (void)AES256GCM_Decrypt(TAES256Key{}, iv, TBytes{1, 2, 3}, TAESBlock{}, plaintext);
                  },
                  isEngineError),
              "AES256GCM_Decrypt: IV must be 12 bytes");
    EXPECT_FALSE(isEngineError);
    // The output is cleared even though the call throws, so nothing stale is left after a refused
    // IV.
    EXPECT_TRUE(plaintext.empty());
}

// Lengths just below and just above the 12 bytes the functions accept.
INSTANTIATE_TEST_SUITE_P(ElevenAndThirteen, GcmWrongIvLength, testing::Values(std::size_t{11}, std::size_t{13}));

} // namespace
