/*
 * Checks the message catalogue: how values are unescaped, how a properties file is split into keys
 * and values, how German loads over English, how numbered placeholders are filled and where the
 * language folder is found. The catalogue is process-wide, so each fixture test points it at a
 * fresh temporary folder holding Messages.properties and Messages_de.properties before loading. A
 * key the table lacks comes back between two exclamation marks.
 */
#include "../core/testfiles.h"
#include "settings/umessages.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

struct TUnescapeCase {
    const char* name;
    std::string escaped;
    std::string expected;
};

class UnescapeValueTest : public testing::TestWithParam<TUnescapeCase> {};

TEST_P(UnescapeValueTest, DecodesEscapes) {
    EXPECT_EQ(UnescapeValue(GetParam().escaped), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnescapeValueTest,
    testing::Values(TUnescapeCase{"plain", "plain text", "plain text"}, TUnescapeCase{"colon", "a\\:b", "a:b"},
                    TUnescapeCase{"equals", "a\\=b", "a=b"}, TUnescapeCase{"backslash", "a\\\\b", "a\\b"},
                    TUnescapeCase{"newline", "a\\nb", "a\nb"}, TUnescapeCase{"carriageReturn", "a\\rb", "a\rb"},
                    TUnescapeCase{"tab", "a\\tb", "a\tb"},
                    TUnescapeCase{"otherCharacterStandsForItself", "\\q\\ \\#", "q #"},
                    TUnescapeCase{"escapedUmlautStandsForItself", "\\\xC3\xA4", "\xC3\xA4"},
                    TUnescapeCase{"trailingBackslashStays", "end\\", "end\\"},
                    TUnescapeCase{"escapedBackslashBeforeU", "\\\\u0041", "\\u0041"},
                    TUnescapeCase{"oneByteCode", "\\u0041", "A"}, TUnescapeCase{"twoByteUmlaut", "\\u00e4", "\xC3\xA4"},
                    TUnescapeCase{"twoByteUpperHex", "\\u00C4x", "\xC3\x84x"},
                    TUnescapeCase{"lastTwoByteCode", "\\u07FF", "\xDF\xBF"},
                    TUnescapeCase{"firstThreeByteCode", "\\u0800", "\xE0\xA0\x80"},
                    TUnescapeCase{"threeByteEuro", "\\u20AC", "\xE2\x82\xAC"},
                    TUnescapeCase{"highestCode", "\\uFFFF", "\xEF\xBF\xBF"},
                    TUnescapeCase{"surrogatePairIsOneCharacter", "\\uD83D\\uDE00", "\xF0\x9F\x98\x80"},
                    TUnescapeCase{"loneHighSurrogateIsReplaced", "\\uD83Dx", "\xEF\xBF\xBDx"},
                    TUnescapeCase{"loneLowSurrogateIsReplaced", "\\uDE00", "\xEF\xBF\xBD"},
                    TUnescapeCase{"highSurrogateBeforeOtherCode", "\\uD83D\\u0041",
                                  "\xEF\xBF\xBD"
                                  "A"},
                    TUnescapeCase{"onlyFourDigitsConsumed", "\\u00412", "A2"},
                    // Without four digits the "\\u" goes and the rest is read on as text.
                    TUnescapeCase{"fewerDigitsAtEndDropTheEscape", "x\\u41", "x41"},
                    TUnescapeCase{"nulCharacter", "x\\u0000y", std::string("x\0y", 3)},
                    TUnescapeCase{"badHexDropsTheEscape", "\\uzz12", "zz12"},
                    TUnescapeCase{"badHexInLastDigit", "\\u12G4x", "12G4x"},
                    TUnescapeCase{"badHexIsReadOnAsText", "\\u\\n12", "\n12"},
                    TUnescapeCase{"uAtEndGoes", "ab\\u", "ab"}, TUnescapeCase{"signIsNoHexDigit", "\\u+041", "+041"},
                    TUnescapeCase{"lowSurrogateWithoutDigitsAfterHigh", "\\uD83D\\uDE",
                                  "\xEF\xBF\xBD"
                                  "DE"},
                    TUnescapeCase{"empty", "", ""}),
    [](const testing::TestParamInfo<TUnescapeCase>& info) { return std::string(info.param.name); });

// Each test gets its own catalogue folder; the catalogue is pointed at it and starts from nothing.
class CatalogueTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // Pointing the catalogue at this test's folder keeps loads from reading a previous test's
        // files.
        SetLanguageDir(Dir().string());
    }

    fs::path Dir() const { return fs::path(folder.path().toStdString()); }
    void WriteEnglish(const std::string& text) const { WriteBytes(Dir() / "Messages.properties", text); }
    void WriteGerman(const std::string& text) const { WriteBytes(Dir() / "Messages_de.properties", text); }

    QTemporaryDir folder;
};

TEST_F(CatalogueTest, LanguageDirHasTrailingSeparator) {
    SetLanguageDir(Dir().string());
    EXPECT_EQ(LanguageDir(), Dir().string() + "/");
    SetLanguageDir(Dir().string() + "/");
    EXPECT_EQ(LanguageDir(), Dir().string() + "/");
}

TEST_F(CatalogueTest, FirstLookupLoadsEnglishWithoutExplicitLoad) {
    WriteEnglish("greeting=Hello\n");
    WriteGerman("greeting=Hallo\n");
    // No LoadMessages call: the lookup itself must load English, and the German file beside it
    // must not be used.
    SetLanguageDir(Dir().string());
    EXPECT_EQ(Translate("greeting"), "Hello");
}

struct TParseCase {
    const char* name;
    std::string fileText;
    std::string key;
    std::string expected;
};

class PropertiesParsingTest : public CatalogueTest, public testing::WithParamInterface<TParseCase> {};

TEST_P(PropertiesParsingTest, LoadsPairAsWritten) {
    WriteEnglish(GetParam().fileText);
    LoadMessages("en");
    EXPECT_EQ(Translate(GetParam().key), GetParam().expected);
}

// From the rows: only the first "=" separates, so colons and later "=" stay in the value; both
// sides are trimmed of blanks and control characters before unescaping, so an escaped final blank
// loses the blank and keeps its backslash; keys are not unescaped, so "a\=b=c" has key "a\"; keys
// compare case-insensitively, non-ASCII too; a later line with the same key wins; a byte order
// mark is skipped; CR, LF and CRLF end lines and a trailing backslash continues nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, PropertiesParsingTest,
    testing::Values(TParseCase{"simplePair", "a.key=value\n", "a.key", "value"},
                    TParseCase{"blanksTrimmedInnerEqualsKept", "  spaced.key \t=  one = two  \n", "spaced.key",
                               "one = two"},
                    TParseCase{"controlCharactersTrimmed", "\t\x01key=\x02value\x1F\n", "key", "value"},
                    TParseCase{"colonIsNoSeparator", "colon.key: value\n", "colon.key", "!colon.key!"},
                    TParseCase{"colonStaysInValue", "url=http://example.org\n", "url", "http://example.org"},
                    TParseCase{"hashLineIsComment", "#hash.key=x\n", "#hash.key", "!#hash.key!"},
                    TParseCase{"indentedHashLineIsComment", "   # hash.key=x\n", "# hash.key", "!# hash.key!"},
                    TParseCase{"bangLineIsComment", "!bang.key=x\n", "!bang.key", "!!bang.key!"},
                    TParseCase{"lineWithoutEqualsSkipped", "lonely line\nnext=ok\n", "next", "ok"},
                    TParseCase{"emptyValue", "empty.value=\n", "empty.value", ""},
                    TParseCase{"emptyValueAfterBlanks", "empty.value =   \n", "empty.value", ""},
                    TParseCase{"lastOccurrenceWins", "dup=first\ndup=second\n", "dup", "second"},
                    TParseCase{"keysIgnoreCase", "Mixed.Case=1\n", "mIXED.cASE", "1"},
                    TParseCase{"caseVariantReplacesValue", "Mixed.Case=1\nMIXED.CASE=2\n", "mixed.case", "2"},
                    TParseCase{"unicodeKeysIgnoreCase", "\xC3\x84rger.key=x\n", "\xC3\xA4RGER.KEY", "x"},
                    TParseCase{"keyTakenLiterally", "a\\=b=c\n", "a\\", "b=c"},
                    TParseCase{"valueUnescaped", "k=\\u00e4\\n\\tx\\\\\n", "k", "\xC3\xA4\n\tx\\"},
                    TParseCase{"lineTrimmedBeforeUnescaping", "k=two blanks\\ \n", "k", "two blanks\\"},
                    TParseCase{"byteOrderMarkSkipped",
                               "\xEF\xBB\xBF"
                               "first.key=1\n",
                               "first.key", "1"},
                    TParseCase{"crLfLines", "a=1\r\nb=2\r\n", "b", "2"}, TParseCase{"crLines", "a=1\rb=2\r", "a", "1"},
                    TParseCase{"noFinalLineBreak", "a=1\nb=2", "b", "2"},
                    TParseCase{"noContinuationLines", "a=one\\\n two=2\n", "two", "2"},
                    TParseCase{"missingKey", "a=1\n", "menu.file.new", "!menu.file.new!"}),
    [](const testing::TestParamInfo<TParseCase>& info) { return std::string(info.param.name); });

// For "de" English is read first and German over it, so a key German lacks keeps its English text.
TEST_F(CatalogueTest, GermanLoadsOverEnglishAndFallsBackPerKey) {
    WriteEnglish("both=Both\nenglish.only=English\n");
    WriteGerman("both=Beide\n");
    LoadMessages("de");
    EXPECT_EQ(Translate("both"), "Beide");
    EXPECT_EQ(Translate("english.only"), "English");
}

TEST_F(CatalogueTest, OtherCodesLoadEnglishOnly) {
    WriteEnglish("both=Both\n");
    WriteGerman("both=Beide\n");
    // Only the exact lowercase code "de" selects German; "DE", "De", "de_DE", "fr" and the empty
    // code all give English.
    for (const std::string code : {"en", "DE", "De", "fr", "", "de_DE"}) {
        LoadMessages(code);
        EXPECT_EQ(Translate("both"), "Both") << "code " << code;
    }
}

TEST_F(CatalogueTest, LoadingEmptiesTheTableFirst) {
    WriteEnglish("both=Both\n");
    WriteGerman("german.only=Nur deutsch\n");
    LoadMessages("de");
    ASSERT_EQ(Translate("german.only"), "Nur deutsch");
    // The German-only key must be gone after loading English, so loading clears the table rather
    // than adding to it.
    LoadMessages("en");
    EXPECT_EQ(Translate("german.only"), "!german.only!");
}

TEST_F(CatalogueTest, MissingFilesGiveMarkedKeys) {
    LoadMessages("de");
    EXPECT_EQ(Translate("menu.file.new"), "!menu.file.new!");
    WriteEnglish("a=1\n");
    // Each load reads the folder again, so an English file written after a failed load is picked
    // up.
    LoadMessages("de");
    EXPECT_EQ(Translate("a"), "1");
}

TEST_F(CatalogueTest, UnreadableCatalogueIsSkippedQuietly) {
    // A folder with the English catalogue's name cannot be read as a file; loading must go on
    // without throwing and still take the German file.
    fs::create_directories(Dir() / "Messages.properties");
    WriteGerman("a=1\n");
    EXPECT_NO_THROW(LoadMessages("de"));
    EXPECT_EQ(Translate("a"), "1");
    EXPECT_EQ(Translate("b"), "!b!");
}

TEST_F(CatalogueTest, LoadPropertiesFileAddsToTable) {
    WriteEnglish("a=1\nb=2\n");
    WriteBytes(Dir() / "extra.properties", "B=two\nc=3\n");
    LoadMessages("en");
    // Unlike LoadMessages this adds to the current table: "B" folds onto "b" and replaces its
    // value, "a" stays, and a missing file throws instead of being skipped.
    LoadPropertiesFile((Dir() / "extra.properties").string());
    EXPECT_EQ(Translate("a"), "1");
    EXPECT_EQ(Translate("b"), "two");
    EXPECT_EQ(Translate("c"), "3");
    EXPECT_THROW(LoadPropertiesFile((Dir() / "absent.properties").string()), std::runtime_error);
}

struct TFormatCase {
    const char* name;
    std::string text;
    std::vector<std::string> args;
    std::string expected;
};

class TranslateFmtTest : public CatalogueTest, public testing::WithParamInterface<TFormatCase> {};

TEST_P(TranslateFmtTest, FillsPlaceholdersInOrder) {
    // The text passes through a one-line English catalogue, so the parser and unescaping run
    // before formatting.
    WriteEnglish("fmt=" + GetParam().text + "\n");
    LoadMessages("en");
    EXPECT_EQ(TranslateFmt("fmt", GetParam().args), GetParam().expected);
}

// From the rows: every {n} is replaced, arguments go in order, and text inserted by an earlier
// argument is filled by later ones, so "[{0}]" with "<{1}>" and "y" gives "[<y>]"; no argument is
// applied twice. Unmatched placeholders stay, surplus arguments are ignored, and only the exact
// form {n} matches, so {10} is never taken for {1} and 0.
INSTANTIATE_TEST_SUITE_P(
    Table, TranslateFmtTest,
    testing::Values(
        TFormatCase{"everyOccurrenceFilled", "{0} and {0} but {1}", {"x"}, "x and x but {1}"},
        TFormatCase{"twoArguments", "{1} before {0}", {"a", "b"}, "b before a"},
        TFormatCase{"noArguments", "keep {0}", {}, "keep {0}"},
        TFormatCase{"surplusArgumentsIgnored", "only {0}", {"a", "b", "c"}, "only a"},
        TFormatCase{"laterPassFillsEarlierArgument", "[{0}]", {"<{1}>", "y"}, "[<y>]"},
        TFormatCase{"earlierPassDoesNotRefillItself", "{0}", {"{0}{0}"}, "{0}{0}"},
        TFormatCase{"exactMatchOnly", "{ 0} {00} {0 }", {"x"}, "{ 0} {00} {0 }"},
        TFormatCase{
            "twoDigitPlaceholder", "{10}-{1}", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "ten-1"},
        TFormatCase{"emptyArgument", "a{0}b", {""}, "ab"},
        TFormatCase{"utf8Argument", "\xE2\x80\x9E{0}\xE2\x80\x9C", {"\xC3\xA4"}, "\xE2\x80\x9E\xC3\xA4\xE2\x80\x9C"}),
    [](const testing::TestParamInfo<TFormatCase>& info) { return std::string(info.param.name); });

// A missing key comes back marked and unfilled even when arguments are given.
TEST_F(CatalogueTest, TranslateFmtOfMissingKeyKeepsMarkedKey) {
    EXPECT_EQ(TranslateFmt("dialog.error.load", {"boom"}), "!dialog.error.load!");
}

TEST(DefaultLanguageDir, LiesBesideTheRunningExecutable) {
    // An empty folder restores the default, lang beside the running test binary; fs::canonical
    // resolves links and dots so the two paths compare as plain strings.
    SetLanguageDir("");
    const fs::path testsDir = fs::canonical(fs::path(LOCKLEAF_BINARY_DIR) / "tests");
    EXPECT_EQ(LanguageDir(), (testsDir / "lang").string() + "/");
}

class LanguageDirBesideTest : public testing::Test {
protected:
    fs::path Root() const { return fs::path(folder.path().toStdString()); }
    QTemporaryDir folder;
};

// With both present, lang beside the executable folder wins over the installed lang under share
// one level up.
TEST_F(LanguageDirBesideTest, PrefersFolderBesideExecutable) {
    fs::create_directories(Root() / "bin" / "lang");
    fs::create_directories(Root() / "share" / "kv-lockleaf" / "lang");
    EXPECT_EQ(LanguageDirBeside((Root() / "bin").string()), (Root() / "bin" / "lang").string() + "/");
}

TEST_F(LanguageDirBesideTest, FallsBackToInstalledShareFolder) {
    fs::create_directories(Root() / "bin");
    fs::create_directories(Root() / "share" / "kv-lockleaf" / "lang");
    // A trailing separator on the executable folder must not change how the share folder next to
    // it is found.
    EXPECT_EQ(LanguageDirBeside((Root() / "bin").string() + "/"),
              (Root() / "share" / "kv-lockleaf" / "lang").string() + "/");
}

// With neither folder present, the one beside the executable is returned as the default.
TEST_F(LanguageDirBesideTest, WithoutAnyFolderNamesTheOneBesideExecutable) {
    fs::create_directories(Root() / "bin");
    EXPECT_EQ(LanguageDirBeside((Root() / "bin").string()), (Root() / "bin" / "lang").string() + "/");
}

} // namespace
