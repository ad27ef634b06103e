// Which error the engine raises for each way an armour can fail to open: a wrong password is told apart from
// data no password opens, and both are still engine errors. The messages stay as the CLI prints them.
#include "crypto/ulockleafcrypto.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Every armour in this file is made with this password, so a case only fails through the change it
// makes.
const std::string Password = "correct horse battery staple";

// The two engine error types the table can expect. WrongPassword covers any tag mismatch,
// including changed ciphertext.
enum class TExpected { WrongPassword, DamagedData };

struct TErrorCase {
    const char* Name;
    std::function<std::string()> Armour; // made per case, so that each has a fresh salt and nonce
    std::string Password;
    TExpected Expected;
    std::string Message;
};

// Encrypts on each call, so every armour has its own random salt and nonce.
std::string GoodArmour() {
    return EncryptMessageText("some secret notes", Password);
}

// The armour with the text between its body marker and its end line replaced.
std::string WithBody(const std::string& body) {
    const std::string armour = GoodArmour();
    const std::size_t begin = armour.find("-----BEGIN-----");
    const std::size_t end = armour.find("-----END ENCRYPTED MESSAGE-----");
    // The header lines and the end marker are kept from a fresh armour, and only the body between
    // them is replaced.
    return armour.substr(0, begin) + "-----BEGIN-----\n" + body + "\n" + armour.substr(end);
}

class EngineErrors : public testing::TestWithParam<TErrorCase> {};

// Catches only the two specific types. Any other exception escapes and fails the test, and a
// return without error reaches FAIL.
TEST_P(EngineErrors, RaisesItsOwnType) {
    const TErrorCase& c = GetParam();
    const std::string armour = c.Armour();
    try {
        (void)ArmorDecrypt(armour, c.Password);
        FAIL() << "no error";
    } catch (const EWrongPassword& e) {
        EXPECT_EQ(c.Expected, TExpected::WrongPassword) << e.what();
        EXPECT_EQ(e.what(), c.Message);
    } catch (const EDamagedData& e) {
        EXPECT_EQ(c.Expected, TExpected::DamagedData) << e.what();
        EXPECT_EQ(e.what(), c.Message);
    }
}

// Whatever the specific type, it must also derive from ELockleafCrypto, so callers catching the
// base type see all of them.
TEST_P(EngineErrors, StaysAnEngineError) {
    const TErrorCase& c = GetParam();
    EXPECT_THROW((void)ArmorDecrypt(c.Armour(), c.Password), ELockleafCrypto);
}

TEST_P(EngineErrors, ThePieceReaderRaisesTheSame) {
    const TErrorCase& c = GetParam();
    const std::string armour = c.Armour();
    // The reader is told the full size up front and then fed 7 characters at a time. Markers, line
    // ends and Base64 groups are therefore split across pieces, and the result must match a single
    // ArmorDecrypt call.
    TArmourReader reader(armour.size());
    for (std::size_t at = 0; at < armour.size(); at += 7)
        reader.Feed(std::string_view(armour).substr(at, 7));
    if (c.Expected == TExpected::WrongPassword)
        EXPECT_THROW((void)reader.Finish(c.Password), EWrongPassword);
    else
        EXPECT_THROW((void)reader.Finish(c.Password), EDamagedData);
}

const std::string TagMismatch = "Decryption failed: wrong password or corrupted data (tag mismatch)";

INSTANTIATE_TEST_SUITE_P(
    Table, EngineErrors,
    testing::Values(TErrorCase{"WrongPassword", GoodArmour, "Tr0ub4dor&3", TExpected::WrongPassword, TagMismatch},
                    TErrorCase{"EmptyPassword", GoodArmour, "", TExpected::WrongPassword, TagMismatch},
                    TErrorCase{"ChangedCiphertext",
                               [] {
                                   std::string armour = GoodArmour();
                                   // 16 is the length of "-----BEGIN-----\n", so this flips the
                                   // 31st character of the body between 'A' and 'B'. Both are
                                   // valid Base64, so the armour still decodes and only the tag
                                   // check fails.
                                   const std::size_t at = armour.find("-----BEGIN-----") + 16 + 30;
                                   armour[at] = armour[at] == 'A' ? 'B' : 'A';
                                   return armour;
                               },
                               Password, TExpected::WrongPassword, TagMismatch},
                    TErrorCase{"TruncatedArmour",
                               [] {
                                   const std::string armour = GoodArmour();
                                   // Cuts before the end marker, so the refusal comes from the
                                   // header check, not from the payload.
                                   return armour.substr(0, armour.find("-----END"));
                               },
                               Password, TExpected::DamagedData, "Missing encryption headers"},
                    TErrorCase{"TruncatedBody", [] { return WithBody("AQID"); }, Password, TExpected::DamagedData,
                               "Encrypted payload too short"},
                    TErrorCase{"Garbage", [] { return std::string("this is not an armour at all\n\x01\x02\xff"); },
                               Password, TExpected::DamagedData, "Missing encryption headers"},
                    TErrorCase{"EmptyText", [] { return std::string(); }, Password, TExpected::DamagedData,
                               "Missing encryption headers"},
                    TErrorCase{"BadBase64", [] { return WithBody("!!!! #### ~~~~ $$$$ %%%% ^^^^ ****"); }, Password,
                               TExpected::DamagedData, "Encrypted payload too short"},
                    TErrorCase{"NoBody", [] { return WithBody(" \t "); }, Password, TExpected::DamagedData,
                               "No encrypted content found"},
                    TErrorCase{"UnknownVersion",
                               [] {
                                   // 0x02 in the first byte: "Ag" starts the Base64 of a payload of version 2.
                                   std::string armour = GoodArmour();
                                   // Replacing the first two characters also changes the high bits
                                   // of the first salt byte. That does not matter, because the
                                   // version byte is checked first.
                                   const std::size_t at = armour.find("-----BEGIN-----") + 16;
                                   armour[at] = 'A';
                                   armour[at + 1] = 'g';
                                   return armour;
                               },
                               Password, TExpected::DamagedData, "Unsupported format version: 2"}),
    [](const testing::TestParamInfo<TErrorCase>& info) { return std::string(info.param.Name); });

} // namespace
