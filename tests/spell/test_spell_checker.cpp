// The spelling engine with the small dictionaries of tests/data/spell, and the system's when they are installed.
#include "spell/uspellchecker.h"
#include "spell/uspellwords.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// The folder the source tree provides with the en_TEST and de_TEST dictionaries;
// FoldersCanBePointedElsewhere expects exactly two there.
const QString TestFolder = QStringLiteral(LOCKLEAF_SOURCE_DIR "/tests/data/spell");

// Returns the first dictionary found whose Language matches; if none does, it records a non-fatal
// failure and returns an empty TDictionary, so the caller's Load assertion fails too.
TDictionary TestDictionary(const char* language) {
    for (const TDictionary& dictionary : FindDictionaries({TestFolder}))
        if (dictionary.Language == QLatin1String(language))
            return dictionary;
    ADD_FAILURE() << "no test dictionary " << language;
    return {};
}

struct TSpellCase {
    const char* Word;
    bool Correct;
};

// The cases expect capitalised and all-capital forms of listed words to pass, apostrophes inside
// words to be handled, and an accent to count: "Cafe" and "cafés" are wrong.
TEST(SpellChecker, KnowsTheWordsOfItsDictionary) {
    TSpellChecker checker;
    ASSERT_TRUE(checker.Load(TestDictionary("en_TEST")));
    EXPECT_EQ(checker.Language(), QStringLiteral("en_TEST"));
    const TSpellCase cases[] = {{"fox", true},      {"dogs", true},  {"Dog", true},   {"DOGS", true},
                                {"café", true},     {"naïve", true}, {"don't", true}, {"teh", false},
                                {"recieve", false}, {"foxx", false}, {"Cafe", false}, {"cafés", false}};
    for (const auto& [word, correct] : cases)
        EXPECT_EQ(checker.IsCorrect(word), correct) << word;
}

// The second argument caps the number of suggestions; "cafe" must lead to "café", so suggestions
// can add accents.
TEST(SpellChecker, SuggestsUpToTheNumberAsked) {
    TSpellChecker checker;
    ASSERT_TRUE(checker.Load(TestDictionary("en_TEST")));
    const QStringList forTeh = checker.Suggest("teh", 7);
    ASSERT_FALSE(forTeh.isEmpty());
    EXPECT_EQ(forTeh.first(), QStringLiteral("the"));
    EXPECT_LE(forTeh.size(), 7);
    EXPECT_TRUE(checker.Suggest("recieve", 7).contains(QStringLiteral("receive")));
    EXPECT_TRUE(checker.Suggest("cafe", 7).contains(QStringLiteral("café")));
    EXPECT_LE(checker.Suggest("dgo", 1).size(), 1);
}

// A dictionary in ISO-8859-1: words go in and suggestions come out converted.
TEST(SpellChecker, ConvertsWordsToTheDictionarysEncoding) {
    // The words are given in UTF-8, so they have to be converted both to check them and to bring
    // back "Straße" as a suggestion.
    TSpellChecker checker;
    ASSERT_TRUE(checker.Load(TestDictionary("de_TEST")));
    EXPECT_TRUE(checker.IsCorrect("Grüße"));
    EXPECT_TRUE(checker.IsCorrect("Straße"));
    EXPECT_TRUE(checker.IsCorrect("schön"));
    EXPECT_FALSE(checker.IsCorrect("Grüsse"));
    EXPECT_TRUE(checker.Suggest("Strase", 7).contains(QStringLiteral("Straße")));
    // A word this encoding cannot hold is another script: not underlined.
    EXPECT_TRUE(checker.IsCorrect("Привет"));
}

// An unloaded checker accepts everything and suggests nothing.
TEST(SpellChecker, WithoutADictionaryEveryWordIsRight) {
    TSpellChecker checker;
    EXPECT_FALSE(checker.IsLoaded());
    EXPECT_TRUE(checker.IsCorrect("anythng"));
    EXPECT_TRUE(checker.Suggest("anythng", 7).isEmpty());
}

// NOCOUNT has no count as its first word-list line, ODDSET names an unknown encoding, and NOAFF
// lacks its affix file, so only the first two are found.
TEST(SpellChecker, RefusesADictionaryItCannotLoad) {
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(QStringLiteral("xx_NOCOUNT.aff"), "SET UTF-8\n");
    write(QStringLiteral("xx_NOCOUNT.dic"), "word\nother\n");
    write(QStringLiteral("xx_ODDSET.aff"), "SET NO-SUCH-ENCODING-42\n");
    write(QStringLiteral("xx_ODDSET.dic"), "1\nword\n");
    write(QStringLiteral("xx_NOAFF.dic"), "1\nword\n");
    const std::vector<TDictionary> found = FindDictionaries({dir.path()});
    ASSERT_EQ(found.size(), 2u) << "a word list without its affix file is no dictionary";
    TSpellChecker checker;
    // en_TEST is loaded first so the loop also shows that a failed Load leaves the checker
    // unloaded, not holding the previous dictionary.
    ASSERT_TRUE(checker.Load(TestDictionary("en_TEST")));
    for (const TDictionary& broken : found) {
        EXPECT_FALSE(checker.Load(broken)) << broken.Language.toStdString();
        EXPECT_FALSE(checker.IsLoaded());
    }
    // A copy of a good dictionary whose word list does not exist.
    TDictionary gone = TestDictionary("en_TEST");
    gone.WordsPath = dir.filePath(QStringLiteral("missing.dic"));
    EXPECT_FALSE(checker.Load(gone));
}

// The result is an index into the list: for "en" the en_US entry at 3 beats en_GB, for "de" de_DE
// at 1 beats de_AT; without such an entry the first of the language is taken, and -1 means none or
// an empty list.
TEST(SpellChecker, ChoosesTheDictionaryOfTheProgramLanguage) {
    const auto named = [](std::initializer_list<const char*> languages) {
        std::vector<TDictionary> list;
        for (const char* language : languages)
            list.push_back({QString::fromLatin1(language), {}, {}});
        return list;
    };
    EXPECT_EQ(DictionaryForLanguage(named({"de_AT", "de_DE", "en_GB", "en_US"}), QStringLiteral("en")), 3);
    EXPECT_EQ(DictionaryForLanguage(named({"de_AT", "de_DE", "en_GB", "en_US"}), QStringLiteral("de")), 1);
    EXPECT_EQ(DictionaryForLanguage(named({"de_CH", "en_GB"}), QStringLiteral("de")), 0);
    EXPECT_EQ(DictionaryForLanguage(named({"en_GB"}), QStringLiteral("en")), 0);
    EXPECT_EQ(DictionaryForLanguage(named({"fr_FR"}), QStringLiteral("en")), -1);
    EXPECT_EQ(DictionaryForLanguage({}, QStringLiteral("en")), -1);
}

// The folders are global state; setting an empty list restores the system folders, so later tests
// see the defaults.
TEST(SpellChecker, FoldersCanBePointedElsewhere) {
    SetDictionaryFolders({TestFolder});
    EXPECT_EQ(DictionaryFolders(), QStringList{TestFolder});
    EXPECT_EQ(FindDictionaries().size(), 2u);
    SetDictionaryFolders({});
    EXPECT_EQ(DictionaryFolders(), SystemDictionaryFolders());
}

// ---- the system's dictionaries, only where installed ----

std::vector<std::string> Misspelled(const TSpellChecker& checker, std::string_view text) {
    // FindProseWords fills spans with Start and Length into text; the words the checker rejects
    // are returned in text order.
    std::vector<TWordSpan> spans;
    FindProseWords(text, spans);
    std::vector<std::string> wrong;
    for (const TWordSpan& span : spans)
        if (!checker.IsCorrect(text.substr(span.Start, span.Length)))
            wrong.emplace_back(text.substr(span.Start, span.Length));
    return wrong;
}

// False when no system dictionary has this language or when loading it fails.
bool LoadSystem(TSpellChecker& checker, const char* language) {
    for (const TDictionary& dictionary : FindDictionaries(SystemDictionaryFolders()))
        if (dictionary.Language == QLatin1String(language))
            return checker.Load(dictionary);
    return false;
}

// The expected list leaves out the contractions and the back-quoted "codee", which FindProseWords
// is expected not to report.
TEST(SystemDictionaries, English) {
    TSpellChecker checker;
    if (!LoadSystem(checker, "en_US"))
        GTEST_SKIP() << "no en_US dictionary installed (hunspell-en-us); the test dictionary covers the logic";
    EXPECT_EQ(Misspelled(checker, "The quick brown fox doesn't jump over the lazy dgo, it's recieved `codee`."),
              (std::vector<std::string>{"dgo", "recieved"}));
    EXPECT_TRUE(checker.Suggest("recieved", 7).contains(QStringLiteral("received")));
}

TEST(SystemDictionaries, German) {
    TSpellChecker checker;
    if (!LoadSystem(checker, "de_DE"))
        GTEST_SKIP() << "no de_DE dictionary installed (hunspell-de-de); the test dictionary covers the logic";
    EXPECT_EQ(Misspelled(checker, "Schöne Grüße aus der Hauptstraße, wir fahren morgen nach Münschen."),
              (std::vector<std::string>{"Münschen"}));
    EXPECT_TRUE(checker.Suggest("Münschen", 7).contains(QStringLiteral("München")));
}

} // namespace
