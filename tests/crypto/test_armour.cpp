// The payload and its text armour, checked from outside with OpenSSL (Base64, PBKDF2, GCM): layout and line
// lengths, tolerance for edited armour, every refusal with its message, and that the cheap refusals come before
// the key derivation.
#include "crypto/crypto_internal.h"
#include "hex_codec.h"
#include "openssl_oracle.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// One password for every armour in this file, so the suite-wide armours can be opened by any test.
const std::string Password = "correct horse battery staple";
const std::string VersionLine = "Version: KV-Lockleaf 1.2.0";
const std::string BeginLine = "-----BEGIN-----";
const std::string EndLine = "-----END ENCRYPTED MESSAGE-----";
// The exact text the engine must give when the tag does not verify, whether the password is wrong
// or the bytes were changed.
const std::string TagMismatch = "Decryption failed: wrong password or corrupted data (tag mismatch)";

// Splits on '\n' only and keeps the piece after the last separator. So "" gives {""}, "a\n" gives
// {"a", ""}, and a CR stays at the end of its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            return lines;
        }
        start = end + 1;
    }
}

std::string Join(const std::vector<std::string>& lines, const std::string& separator) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += (i == 0 ? "" : separator) + lines[i];
    }
    return text;
}

// The Base64 lines between the body marker and the end line.
std::vector<std::string> BodyLines(const std::string& armour) {
    const auto lines = Lines(armour);
    return {lines.begin() + 4, lines.end() - 1};
}

std::string BodyOf(const std::string& armour) {
    return Join(BodyLines(armour), "");
}

// Cuts the body into lines of width characters, the last possibly shorter. An empty body gives no
// lines and so an empty string.
std::string Wrap(const std::string& body, std::size_t width) {
    std::vector<std::string> lines;
    for (std::size_t pos = 0; pos < body.size(); pos += width) {
        lines.push_back(body.substr(pos, width));
    }
    return Join(lines, "\n");
}

// Rebuilds the engine's own layout around a given body, wrapped at 64 characters, so tests can
// change the payload and still present well-formed armour.
std::string ArmourAround(const std::string& body, const std::string& firstLine = ARMOR_MESSAGE_HEADER) {
    return firstLine + "\n" + VersionLine + "\n\n" + BeginLine + "\n" + Wrap(body, 64) + "\n" + EndLine;
}

// Decodes the payload, changes one byte and encodes it again. at() throws if the offset is past
// the payload's end.
std::string WithPayloadByte(const std::string& armour, std::size_t offset, std::uint8_t value) {
    TBytes payload = OracleBase64Decode(BodyOf(armour));
    payload.at(offset) = value;
    return ArmourAround(OracleBase64Encode(payload));
}

// Opens a payload the way the format defines it, with OpenSSL doing all the work.
std::optional<std::string> OracleOpen(const TBytes& payload, const std::string& password) {
    // The format is version byte 1, then a 16-byte salt at 1, a 12-byte nonce at 17, the
    // ciphertext, and a 16-byte tag at the end. The smallest payload is 1 + 16 + 12 + 16 = 45
    // bytes, which holds an empty text.
    if (payload.size() < 45 || payload[0] != 1) {
        return std::nullopt;
    }
    const TBytes salt(payload.begin() + 1, payload.begin() + 17);
    const TBytes nonce(payload.begin() + 17, payload.begin() + 29);
    const TBytes ciphertext(payload.begin() + 29, payload.end() - 16);
    TAESBlock tag;
    std::copy(payload.end() - 16, payload.end(), tag.begin());
    // The key is PBKDF2-HMAC-SHA-256 of the password with 100000 iterations and 32 output bytes.
    // Any other count or length would fail the tag.
    const TBytes keyBytes = OraclePbkdf2(BytesOf(password), salt, 100000, 32);
    TAES256Key key;
    std::copy(keyBytes.begin(), keyBytes.end(), key.begin());
    const auto plaintext = OracleGcmDecrypt(key, nonce, ciphertext, tag);
    if (!plaintext) {
        return std::nullopt;
    }
    return std::string(plaintext->begin(), plaintext->end());
}

// Gives the engine's message, or "no error" when the call returns. Exceptions of any other type
// are not caught here and fail the test that ran the call.
template <typename Call> std::string EngineError(Call call) {
    try {
        call();
    } catch (const ELockleafCrypto& e) {
        return e.what();
    }
    return "no error";
}

class Armour : public testing::Test {
protected:
    // Each armour costs a full key derivation, so these are built once for the whole suite and
    // shared by every test.
    static inline std::string Empty, ThreeBytes, FourBytes, Long, LongText;

    static void SetUpTestSuite() {
        Empty = EncryptMessageText("", Password);
        ThreeBytes = EncryptMessageText("abc", Password);
        FourBytes = EncryptMessageText("abcd", Password);
        // Appends numbered lines until the text reaches at least 2000 characters, enough for many
        // full 64-character body lines.
        for (int i = 0; LongText.size() < 2000; ++i) {
            LongText += "Line " + std::to_string(i) + " of a longer note.\n";
        }
        Long = EncryptMessageText(LongText, Password);
    }

    // Runs an armour that must be refused before any key derivation and returns the message.
    static std::string RefusedCheaply(const std::string& armour) {
        // DeriveKeyCallCount is read on both sides of the call. If it moved, the armour reached
        // key derivation before being refused, and the message is reported with the failure.
        const std::uint64_t before = DeriveKeyCallCount();
        const std::string message = EngineError([&] { (void)ArmorDecrypt(armour, Password); });
        EXPECT_EQ(DeriveKeyCallCount(), before) << "a key was derived for: " << message;
        return message;
    }
};

// Whatever a caller does with a decrypted text, it is wiped when it goes.
static_assert(std::is_same_v<decltype(ArmorDecrypt(std::string(), std::string())), TSecretString>);

// 45 bytes make exactly 15 groups of 3, hence 60 characters with no padding, all on one body line.
// The armour is therefore six lines.
TEST_F(Armour, EmptyTextGivesOneSixtyCharacterLineOfA45BytePayload) {
    const auto lines = Lines(Empty);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], ARMOR_MESSAGE_HEADER);
    EXPECT_EQ(lines[1], VersionLine);
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], BeginLine);
    EXPECT_EQ(lines[4].size(), 60u);
    EXPECT_EQ(lines[5], EndLine);
    const TBytes payload = OracleBase64Decode(lines[4]);
    ASSERT_EQ(payload.size(), 45u);
    EXPECT_EQ(payload[0], 1);
    EXPECT_EQ(OracleOpen(payload, Password), "");
    EXPECT_EQ(ArmorDecrypt(Empty, Password).Text(), "");
}

// "abc" makes a 48-byte payload: 16 groups and 64 characters, filling the line width with no '='.
TEST_F(Armour, ThreeBytesFillExactlyOneLine) {
    const auto body = BodyLines(ThreeBytes);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0].size(), 64u);
    EXPECT_EQ(body[0].find('='), std::string::npos);
    EXPECT_EQ(OracleOpen(OracleBase64Decode(body[0]), Password), "abc");
}

// "abcd" makes 49 bytes: 16 full groups fill the first line, and the one byte left becomes a
// second line of four characters ending in "==".
TEST_F(Armour, FourBytesSpillIntoAPaddedSecondLine) {
    const auto body = BodyLines(FourBytes);
    ASSERT_EQ(body.size(), 2u);
    EXPECT_EQ(body[0].size(), 64u);
    EXPECT_EQ(body[1].size(), 4u);
    EXPECT_EQ(body[1].substr(2), "==");
    const TBytes payload = OracleBase64Decode(body[0] + body[1]);
    EXPECT_EQ(payload.size(), 49u);
    EXPECT_EQ(OracleOpen(payload, Password), "abcd");
}

// No CR anywhere and nothing after the end marker. No body line is longer than ARMOR_LINE_WIDTH,
// and in the long armour every body line but the last is exactly that width.
TEST_F(Armour, UsesBareLineFeedsAndEndsWithTheEndLine) {
    for (const std::string* armour : {&Empty, &ThreeBytes, &FourBytes, &Long}) {
        EXPECT_EQ(armour->find('\r'), std::string::npos);
        ASSERT_GE(armour->size(), EndLine.size());
        EXPECT_EQ(armour->substr(armour->size() - EndLine.size()), EndLine);
        for (const auto& line : BodyLines(*armour)) {
            EXPECT_LE(line.size(), ARMOR_LINE_WIDTH);
        }
    }
    const auto body = BodyLines(Long);
    for (std::size_t i = 0; i + 1 < body.size(); ++i) {
        EXPECT_EQ(body[i].size(), ARMOR_LINE_WIDTH);
    }
}

TEST_F(Armour, LongTextOpensWithOpenSslAndWithTheEngine) {
    EXPECT_EQ(OracleOpen(OracleBase64Decode(BodyOf(Long)), Password), LongText);
    EXPECT_EQ(ArmorDecrypt(Long, Password).Text(), LongText);
}

// Salt and nonce are drawn afresh for each encryption, so the same text and password give
// different armour.
TEST_F(Armour, SameTextTwiceGivesDifferentArmour) {
    EXPECT_NE(EncryptMessageText("", Password), Empty);
}

TEST_F(Armour, FileArmourOpensThroughTheSameCall) {
    // A file header in place of the message header still opens through ArmorDecrypt, so the first
    // line does not decide how the armour is read.
    const std::string armour = ArmorEncrypt(ARMOR_FILE_HEADER, "<doc/>", Password);
    EXPECT_EQ(Lines(armour).front(), ARMOR_FILE_HEADER);
    EXPECT_EQ(Lines(armour).back(), EndLine);
    EXPECT_EQ(ArmorDecrypt(armour, Password).Text(), "<doc/>");
}

// The payload is built by hand with a fixed salt and nonce and sealed by OpenSSL, so the engine is
// shown to follow the format and not only its own output.
TEST_F(Armour, ArmourMadeByOpenSslOpens) {
    const TBytes salt = FromHex("00112233445566778899aabbccddeeff");
    const TBytes nonce = FromHex("0102030405060708090a0b0c");
    const TBytes keyBytes = OraclePbkdf2(BytesOf(Password), salt, 100000, 32);
    TAES256Key key;
    std::copy(keyBytes.begin(), keyBytes.end(), key.begin());
    const std::string text = "Made elsewhere, opened here.";
    const TOracleSealed sealed = OracleGcmEncrypt(key, nonce, BytesOf(text));
    TBytes payload{1};
    payload.insert(payload.end(), salt.begin(), salt.end());
    payload.insert(payload.end(), nonce.begin(), nonce.end());
    payload.insert(payload.end(), sealed.Ciphertext.begin(), sealed.Ciphertext.end());
    payload.insert(payload.end(), sealed.Tag.begin(), sealed.Tag.end());
    EXPECT_EQ(ArmorDecrypt(ArmourAround(OracleBase64Encode(payload), ARMOR_FILE_HEADER), Password).Text(), text);
}

TEST_F(Armour, UmlautsAndEmojiRoundTripByteForByte) {
    const std::string text = "Grüße aus Köln – Äpfel, Öl, Übermaß ß 😀🔐 \xf0\x9f\x87\xa9\xf0\x9f\x87\xaa";
    const std::string armour = EncryptMessageText(text, Password);
    const TSecretString opened = ArmorDecrypt(armour, Password);
    // Compared as hex, so any byte that changes, including in multi-byte UTF-8 sequences, shows up
    // in the failure output.
    EXPECT_EQ(ToHex(BytesOf(opened.Text())), ToHex(BytesOf(text)));
    EXPECT_EQ(OracleOpen(OracleBase64Decode(BodyOf(armour)), Password), text);
}

struct TEdit {
    const char* Name;
    std::string (*Apply)(const std::string& armour);
};

// Each edit takes a valid armour and changes it in a way the engine must still accept.
const TEdit TolerableEdits[] = {
    {"CrLfLineEndings", [](const std::string& a) { return Join(Lines(a), "\r\n"); }},
    {"BodyRewrappedAt76",
     [](const std::string& a) {
         return std::string(ARMOR_MESSAGE_HEADER) + "\n" + VersionLine + "\n\n" + BeginLine + "\n" +
                Wrap(BodyOf(a), 76) + "\n" + EndLine;
     }},
    {"BlanksAndTabsInsideBody",
     [](const std::string& a) {
         std::string body = BodyOf(a);
         // Inserting at the highest offset first keeps the lower offsets pointing at the same
         // characters of the original body.
         body.insert(40, " \t ");
         body.insert(10, "\t");
         body.insert(0, "  ");
         return ArmourAround(body);
     }},
    {"FirstLineEdited", [](const std::string& a) { return "-----BEGIN SOMETHING ELSE-----" + a.substr(a.find('\n')); }},
    {"VersionLineEdited",
     [](const std::string& a) {
         auto lines = Lines(a);
         lines[1] = "Version: Other 9.9";
         return Join(lines, "\n");
     }},
    {"FirstAndVersionLinesRemoved", [](const std::string& a) { return a.substr(a.find(BeginLine)); }},
    {"TextAroundTheMarkers", [](const std::string& a) { return "Dear reader,\n" + a + "\nRegards\n"; }},
};

// Uses Armour's shared armours and adds one TEdit parameter per run.
class ArmourTolerates : public Armour, public testing::WithParamInterface<TEdit> {};

// Every edit is applied to the long armour, so rewrapping and inserted blanks reach across many
// lines.
TEST_P(ArmourTolerates, EditedArmourStillOpens) {
    EXPECT_EQ(ArmorDecrypt(GetParam().Apply(Long), Password).Text(), LongText);
}

INSTANTIATE_TEST_SUITE_P(Edits, ArmourTolerates, testing::ValuesIn(TolerableEdits),
                         [](const testing::TestParamInfo<TEdit>& info) { return info.param.Name; });

TEST_F(Armour, MissingMarkersAreRefusedBeforeDerivation) {
    // Cutting at the last newline removes only the end marker line and leaves the body intact.
    const std::string noEnd = ThreeBytes.substr(0, ThreeBytes.rfind('\n'));
    EXPECT_EQ(RefusedCheaply(noEnd), "Missing encryption headers");
    std::string noBegin = ThreeBytes;
    // Only the marker text is erased, so its line stays there empty and the body follows as
    // before.
    noBegin.erase(noBegin.find(BeginLine), BeginLine.size());
    EXPECT_EQ(RefusedCheaply(noBegin), "Missing encryption headers");
    EXPECT_EQ(RefusedCheaply(""), "Missing encryption headers");
}

TEST_F(Armour, EmptyBodyIsRefusedBeforeDerivation) {
    // The first two cases have markers but nothing between them except whitespace and line
    // endings. The third has the end marker before the begin marker, so no body lies between them.
    EXPECT_EQ(RefusedCheaply(ArmourAround("")), "No encrypted content found");
    EXPECT_EQ(RefusedCheaply(BeginLine + " \t\r\n \r\n" + EndLine), "No encrypted content found");
    EXPECT_EQ(RefusedCheaply(EndLine + "\n" + BeginLine), "No encrypted content found");
}

TEST_F(Armour, PayloadCutBelow45BytesIsTooShort) {
    // 56 characters decode to 42 bytes, and "AAAA" to 3 bytes. Both are under 45, so the length
    // check refuses them before any key is derived.
    EXPECT_EQ(RefusedCheaply(ArmourAround(BodyOf(Long).substr(0, 56))), "Encrypted payload too short");
    EXPECT_EQ(RefusedCheaply(ArmourAround("AAAA")), "Encrypted payload too short");
}

TEST_F(Armour, PayloadCutShortFailsTheTag) {
    auto body = BodyLines(Long);
    // Dropping the last three lines removes the tag and the end of the ciphertext. What remains is
    // whole 64-character lines, so it still decodes cleanly, and it is far above 45 bytes. The
    // length check passes and only the tag can fail.
    body.resize(body.size() - 3);
    EXPECT_EQ(EngineError([&] { (void)ArmorDecrypt(ArmourAround(Join(body, "")), Password); }), TagMismatch);
}

TEST_F(Armour, OtherVersionBytesAreRefusedBeforeDerivation) {
    // Each byte other than 1 is refused before derivation, and its value appears in decimal in the
    // message.
    for (const int version : {2, 0, 255}) {
        EXPECT_EQ(RefusedCheaply(WithPayloadByte(ThreeBytes, 0, static_cast<std::uint8_t>(version))),
                  "Unsupported format version: " + std::to_string(version));
    }
}

TEST_F(Armour, WrongPasswordFailsTheTag) {
    EXPECT_EQ(EngineError([&] { (void)ArmorDecrypt(ThreeBytes, Password + "!"); }), TagMismatch);
}

TEST_F(Armour, ChangedSaltOrNonceFailsTheTag) {
    const TBytes payload = OracleBase64Decode(BodyOf(ThreeBytes));
    // Offset 1 is the first salt byte and offset 28 the last nonce byte. Flipping either low bit
    // changes the derived key or the counters, so the tag no longer verifies.
    for (const std::size_t offset : {std::size_t{1}, std::size_t{28}}) {
        const std::string edited =
            WithPayloadByte(ThreeBytes, offset, static_cast<std::uint8_t>(payload[offset] ^ 0x01));
        EXPECT_EQ(EngineError([&] { (void)ArmorDecrypt(edited, Password); }), TagMismatch) << "offset " << offset;
    }
}

} // namespace
