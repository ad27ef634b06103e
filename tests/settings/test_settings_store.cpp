/*
 * Tests for the settings store: where its folder lies for each combination of APPDATA,
 * USERPROFILE, XDG_CONFIG_HOME and HOME; how the line-based name=value file is parsed and
 * rewritten; and the recent-files list and the numeric and boolean settings built on it. The
 * fixture points XDG_CONFIG_HOME at a temporary folder and calls ResetSettings before and after
 * each test. That reset is needed because the store caches the file after its first read, so
 * values would otherwise leak from one test into the next. Environment changes must therefore come
 * before the first settings call of a test.
 */
#include "../core/fulldisk.h"
#include "../core/testfiles.h"
#include "core/ufileio.h"
#include "settings/usettings.h"

#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Every test runs against a settings folder inside its own temporary folder, never the user's real one.
class SettingsStoreTest : public testing::Test {
protected:
    // APPDATA and USERPROFILE are cleared because either one outranks XDG_CONFIG_HOME (see
    // ApplicationDataFolderTakesPrecedence), and a real value would send the store to the user's
    // folder.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        qunsetenv("APPDATA");
        qunsetenv("USERPROFILE");
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(Root().string()));
        ResetSettings();
    }

    // Drops the cache so the next test reads its own file rather than this test's values.
    void TearDown() override { ResetSettings(); }

    fs::path Root() const { return fs::path(folder.path().toStdString()); }
    fs::path SettingsFile() const { return Root() / "KV-Lockleaf" / "settings.properties"; }
    void WriteSettings(const std::string& text) const { WriteBytes(SettingsFile(), text); }
    std::string StoredSettings() const { return ReadBytes(SettingsFile()); }

    // Creates a real one-byte file, because the recent list rejects and drops paths that do not
    // exist.
    std::string MakeDocument(const std::string& name) const {
        const fs::path file = Root() / "docs" / name;
        WriteBytes(file, "x");
        return file.string();
    }

    QTemporaryDir folder;
};

// Nothing exists before the first read; that read creates the folder and writes both defaults with
// CRLF line ends.
TEST_F(SettingsStoreTest, FirstStartCreatesFolderAndDefaultFile) {
    ASSERT_FALSE(fs::exists(Root() / "KV-Lockleaf"));
    EXPECT_EQ(GetLanguage(), "system");
    EXPECT_EQ(StoredSettings(), "language=system\r\ntheme=System\r\n");
}

// Asking for the folder is enough to create it, as the directory check shows.
TEST_F(SettingsStoreTest, PathsFollowXdgConfigHome) {
    EXPECT_EQ(SettingsDir(), (Root() / "KV-Lockleaf").string());
    EXPECT_EQ(SettingsFilePath(), SettingsFile().string());
    EXPECT_TRUE(fs::is_directory(Root() / "KV-Lockleaf"));
}

// USERPROFILE beats XDG_CONFIG_HOME and APPDATA beats both; the trailing slash on APPDATA must not
// show up in the result, which equals appData / the folder name.
TEST_F(SettingsStoreTest, ApplicationDataFolderTakesPrecedence) {
    const fs::path appData = Root() / "appdata";
    const fs::path profile = Root() / "profile";
    qputenv("USERPROFILE", QByteArray::fromStdString(profile.string()));
    EXPECT_EQ(SettingsDir(), (profile / "KV-Lockleaf").string());
    qputenv("APPDATA", QByteArray::fromStdString(appData.string() + "/"));
    EXPECT_EQ(SettingsDir(), (appData / "KV-Lockleaf").string());
    EXPECT_TRUE(fs::is_directory(appData / "KV-Lockleaf"));
}

// HOME is put back straight after the call, so later tests see the real HOME even if the
// comparison fails.
TEST_F(SettingsStoreTest, WithoutAnyVariableUsesDotConfigInHome) {
    const QByteArray savedHome = qgetenv("HOME");
    qunsetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QByteArray::fromStdString(Root().string()));
    const std::string dir = SettingsDir();
    qputenv("HOME", savedHome);
    EXPECT_EQ(dir, (Root() / ".config" / "KV-Lockleaf").string());
}

struct TLanguageCase {
    const char* name;
    std::string fileText;
    std::string expected;
};

// The name of each case becomes the test name through the lambda at the end of the instantiation,
// so names must be valid test identifiers.
class StoredLanguageTest : public SettingsStoreTest, public testing::WithParamInterface<TLanguageCase> {};

TEST_P(StoredLanguageTest, ReadsLanguageLine) {
    WriteSettings(GetParam().fileText);
    EXPECT_EQ(GetLanguage(), GetParam().expected);
    // Covers LF-only, CR-only and empty files too: only a missing file gets defaults written.
    EXPECT_EQ(StoredSettings(), GetParam().fileText) << "reading must not rewrite the file";
}

// Rules shown by the table: the name matches case-insensitively but is not trimmed; the value is
// everything after the first '=', untrimmed; an empty value or missing line means "system"; the
// first matching line wins; a UTF-8 byte order mark is skipped; LF, CR and CRLF all end lines.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredLanguageTest,
    testing::Values(TLanguageCase{"plain", "language=de\r\n", "de"},
                    TLanguageCase{"emptyValueMeansSystem", "language=\r\ntheme=System\r\n", "system"},
                    TLanguageCase{"missingNameMeansSystem", "theme=System\r\n", "system"},
                    TLanguageCase{"emptyFile", "", "system"}, TLanguageCase{"nameIgnoresCase", "Language=en\r\n", "en"},
                    TLanguageCase{"leadingBlankIsPartOfName", " language=de\r\n", "system"},
                    TLanguageCase{"valueNotTrimmed", "language= de \r\n", " de "},
                    TLanguageCase{"firstLineWins", "LANGUAGE=de\r\nlanguage=en\r\n", "de"},
                    TLanguageCase{"valueKeepsFurtherEquals", "language=de=x\r\n", "de=x"},
                    TLanguageCase{"unknownCodePassedOn", "language=fr\r\n", "fr"},
                    TLanguageCase{"lineWithoutEqualsIgnored", "language\r\nlanguage=de\r\n", "de"},
                    TLanguageCase{"byteOrderMarkSkipped", "\xEF\xBB\xBFlanguage=de\r\n", "de"},
                    TLanguageCase{"lfLines", "theme=x\nlanguage=de\n", "de"},
                    TLanguageCase{"crLines", "theme=x\rlanguage=de", "de"}),
    [](const testing::TestParamInfo<TLanguageCase>& info) { return std::string(info.param.name); });

// A save rewrites every line with CRLF, keeps comments, blank lines and other names, and writes
// the name in lower case: "Language=de\n" becomes "language=en\r\n".
TEST_F(SettingsStoreTest, SetLanguageReplacesLineInPlaceAndKeepsOthers) {
    WriteSettings("# kept as it is\nLanguage=de\nother=1\n\n");
    SetLanguage("en");
    EXPECT_EQ(StoredSettings(), "# kept as it is\r\nlanguage=en\r\nother=1\r\n\r\n");
    EXPECT_EQ(GetLanguage(), "en");
}

// The unterminated last line gets its CRLF before the new line is appended; theme is not added
// because the file already existed.
TEST_F(SettingsStoreTest, SetLanguageAppendsWhenMissingWithoutAddingDefaults) {
    WriteSettings("other=1");
    SetLanguage("de");
    EXPECT_EQ(StoredSettings(), "other=1\r\nlanguage=de\r\n");
}

// An empty value is stored as an empty line value, not removed, and reads back as "system".
TEST_F(SettingsStoreTest, SetEmptyLanguageKeepsLine) {
    SetLanguage("");
    EXPECT_EQ(StoredSettings(), "language=\r\ntheme=System\r\n");
    EXPECT_EQ(GetLanguage(), "system");
}

// The second write bypasses the store, so the cached "de" is still returned until ResetSettings.
TEST_F(SettingsStoreTest, FileIsReadOnlyOnce) {
    WriteSettings("language=de\r\n");
    ASSERT_EQ(GetLanguage(), "de");
    WriteSettings("language=en\r\n");
    EXPECT_EQ(GetLanguage(), "de");
}

// A directory where the file should be makes reading fail; defaults come back without an exception
// and the directory is left in place.
TEST_F(SettingsStoreTest, UnreadableFileGivesDefaultsQuietly) {
    fs::create_directories(SettingsFile());
    EXPECT_EQ(GetLanguage(), "system");
    EXPECT_TRUE(fs::is_directory(SettingsFile()));
}

// The folder must hold exactly one entry afterwards, counted with directory_iterator.
TEST_F(SettingsStoreTest, FailedSaveRaisesAndKeepsOldFile) {
    WriteSettings("language=de\r\n");
    ASSERT_EQ(GetLanguage(), "de");
    {
        // While fullDisk is in scope the save is expected to throw.
        const TFullDisk fullDisk(3);
        EXPECT_THROW(SetLanguage("en"), std::runtime_error);
    }
    EXPECT_EQ(StoredSettings(), "language=de\r\n");
    // The failed save still changes the in-memory value.
    EXPECT_EQ(GetLanguage(), "en") << "the change stays in memory";
    EXPECT_EQ(std::distance(fs::directory_iterator(Root() / "KV-Lockleaf"), fs::directory_iterator()), 1)
        << "no temporary file left behind";
}

// The first read writes the default file, so with writes failing the plain getter throws; after a
// reset the OrDefault variant swallows the same failure and returns DefaultBackupCount.
TEST_F(SettingsStoreTest, BackupCountOfAFileThatCannotBeWrittenIsTheDefault) {
    const TFullDisk fullDisk(0);
    EXPECT_THROW((void)GetBackupCount(), std::runtime_error);
    ResetSettings();
    EXPECT_EQ(BackupCountOrDefault(), DefaultBackupCount);
}

TEST_F(SettingsStoreTest, BackupCountOrDefaultReadsTheSetting) {
    WriteSettings("backup.count=7\r\n");
    EXPECT_EQ(BackupCountOrDefault(), 7);
}

// Entries are joined with '|' and nothing is escaped, so two empty entries give a lone "|".
TEST_F(SettingsStoreTest, JoinRecentList) {
    EXPECT_EQ(JoinRecentList({}), "");
    EXPECT_EQ(JoinRecentList({"a"}), "a");
    EXPECT_EQ(JoinRecentList({"a", "b", "c"}), "a|b|c");
    EXPECT_EQ(JoinRecentList({"", ""}), "|");
}

// Adding a path already listed moves it to the front instead of duplicating it; the list is saved
// as a recent.files line after the defaults written on first start.
TEST_F(SettingsStoreTest, AddedFilesComeFirstWithoutDuplicates) {
    const std::string a = MakeDocument("a.lockleaf");
    const std::string b = MakeDocument("b.lockleaf");
    const std::string c = MakeDocument("c.lockleaf");
    AddRecentFile(a);
    AddRecentFile(b);
    AddRecentFile(c);
    EXPECT_EQ(GetRecentFiles(), (std::vector<std::string>{c, b, a}));
    AddRecentFile(b);
    EXPECT_EQ(GetRecentFiles(), (std::vector<std::string>{b, c, a}));
    EXPECT_EQ(StoredSettings(), "language=system\r\ntheme=System\r\nrecent.files=" + b + "|" + c + "|" + a + "\r\n");
}

// The duplicate check compares names as the platform does: case-insensitive on Windows, so the
// upper-case path replaces the lower-case one; case-sensitive elsewhere, so both stay.
TEST_F(SettingsStoreTest, FileNamesCompareAsTheSystemDoes) {
    const std::string lower = MakeDocument("notes.lockleaf");
    const std::string upper = MakeDocument("NOTES.lockleaf");
    AddRecentFile(lower);
    AddRecentFile(upper);
#ifdef _WIN32
    EXPECT_EQ(GetRecentFiles(), (std::vector<std::string>{upper}));
#else
    EXPECT_EQ(GetRecentFiles(), (std::vector<std::string>{upper, lower}));
#endif
}

// The loop adds MaxRecentFiles + 1 documents (i runs up to MaxRecentFiles inclusive); the expected
// list holds the newest MaxRecentFiles, newest first, so only doc0 is dropped.
TEST_F(SettingsStoreTest, EleventhFileDropsOldest) {
    std::vector<std::string> added;
    for (int i = 0; i <= MaxRecentFiles; ++i) {
        added.push_back(MakeDocument("doc" + std::to_string(i) + ".lockleaf"));
        AddRecentFile(added.back());
    }
    const std::vector<std::string> expected(added.rbegin(), added.rbegin() + MaxRecentFiles);
    EXPECT_EQ(GetRecentFiles(), expected);
}

// A missing file, an empty string and a directory are all refused.
TEST_F(SettingsStoreTest, MissingPathIsNotAdded) {
    AddRecentFile((Root() / "absent.lockleaf").string());
    AddRecentFile("");
    AddRecentFile((Root() / "docs").string());
    EXPECT_TRUE(GetRecentFiles().empty());
}

// Reading drops the missing entry and writes the shortened list straight back.
TEST_F(SettingsStoreTest, MissingMiddleFileIsDroppedAndListRewritten) {
    const std::string a = MakeDocument("a.lockleaf");
    const std::string c = MakeDocument("c.lockleaf");
    const std::string gone = (Root() / "docs" / "gone.lockleaf").string();
    WriteSettings("language=de\r\nrecent.files=" + a + "|" + gone + "|" + c + "\r\n");
    EXPECT_EQ(GetRecentFiles(), (std::vector<std::string>{a, c}));
    EXPECT_EQ(StoredSettings(), "language=de\r\nrecent.files=" + a + "|" + c + "\r\n");
}

// Spaces and tabs around entries are trimmed on reading, but the file is left as is when nothing
// is dropped.
TEST_F(SettingsStoreTest, BlanksAroundPathsAreTrimmedWithoutRewriting) {
    const std::string a = MakeDocument("a.lockleaf");
    const std::string c = MakeDocument("c.lockleaf");
    const std::string stored = "recent.files= " + a + "\t|  " + c + " \r\n";
    WriteSettings(stored);
    EXPECT_EQ(GetRecentFiles(), (std::vector<std::string>{a, c}));
    EXPECT_EQ(StoredSettings(), stored);
}

// The empty entry between "||" and the directory are dropped; that rewrite then stores the trimmed
// paths.
TEST_F(SettingsStoreTest, DroppingRewritesTrimmedPaths) {
    const std::string a = MakeDocument("a.lockleaf");
    const std::string c = MakeDocument("c.lockleaf");
    WriteSettings("recent.files= " + a + " ||" + c + "|" + (Root() / "docs").string() + "\r\n");
    EXPECT_EQ(GetRecentFiles(), (std::vector<std::string>{a, c}));
    EXPECT_EQ(StoredSettings(), "recent.files=" + a + "|" + c + "\r\n");
}

// Reading keeps duplicates; adding removes every copy of the path before putting it first, so {a,
// a} plus a gives {a}.
TEST_F(SettingsStoreTest, DuplicatesAreKeptWhenReading) {
    const std::string a = MakeDocument("a.lockleaf");
    WriteSettings("recent.files=" + a + "|" + a + "\r\n");
    EXPECT_EQ(GetRecentFiles(), (std::vector<std::string>{a, a}));
    AddRecentFile(a);
    EXPECT_EQ(GetRecentFiles(), (std::vector<std::string>{a}));
}

// Of 100000 entries only the first 20 exist; reading yields the first MaxRecentFiles of them and
// rewrites just those.
TEST_F(SettingsStoreTest, HugeListIsCutToTheMenuLengthWhenRead) {
    std::vector<std::string> names;
    std::string stored;
    for (int i = 0; i < 100000; ++i) {
        names.push_back(i < 20 ? MakeDocument("d" + std::to_string(i) + ".lockleaf")
                               : (Root() / "docs" / ("gone" + std::to_string(i))).string());
        stored += (i > 0 ? "|" : "") + names.back();
    }
    WriteSettings("recent.files=" + stored + "\r\n");
    const std::vector<std::string> first(names.begin(), names.begin() + MaxRecentFiles);
    EXPECT_EQ(GetRecentFiles(), first);
    EXPECT_EQ(StoredSettings(), "recent.files=" + JoinRecentList(first) + "\r\n");
}

// "abc" is no integer and "yes" is neither true nor false, so the caller's fallback is returned,
// even when it differs between two calls on the same line; setters replace lines in place and keep
// their order.
TEST_F(SettingsStoreTest, NamedSettingsFallBackWhenMissingOrMalformed) {
    WriteSettings("language=de\r\nview.width=abc\r\nview.flag=yes\r\nview.size=12\r\n");
    EXPECT_EQ(GetIntSetting("view.width", 7), 7);
    EXPECT_EQ(GetIntSetting("view.size", 7), 12);
    EXPECT_EQ(GetIntSetting("view.missing", -1), -1);
    EXPECT_TRUE(GetBoolSetting("view.flag", true));
    EXPECT_FALSE(GetBoolSetting("view.flag", false));
    SetBoolSetting("view.flag", false);
    SetIntSetting("view.width", 300);
    EXPECT_EQ(StoredSettings(), "language=de\r\nview.width=300\r\nview.flag=false\r\nview.size=12\r\n");
    EXPECT_FALSE(GetBoolSetting("view.flag", true));
    EXPECT_EQ(GetSetting("language", "x"), "de");
}

// Clearing keeps the recent.files name with an empty value.
TEST_F(SettingsStoreTest, ClearLeavesEmptyLine) {
    AddRecentFile(MakeDocument("a.lockleaf"));
    ClearRecentFiles();
    EXPECT_EQ(StoredSettings(), "language=system\r\ntheme=System\r\nrecent.files=\r\n");
    EXPECT_TRUE(GetRecentFiles().empty());
}

} // namespace

struct TNumberCase {
    const char* name;
    std::string fileText;
    int backups;
    int interval;
};

class StoredNumbersTest : public SettingsStoreTest, public testing::WithParamInterface<TNumberCase> {};

// Both numbers are read from the same file for each case.
TEST_P(StoredNumbersTest, ReadsBackupCountAndRecoveryInterval) {
    WriteSettings(GetParam().fileText);
    EXPECT_EQ(GetBackupCount(), GetParam().backups);
    EXPECT_EQ(GetRecoveryInterval(), GetParam().interval);
}

// Blanks around numbers are trimmed, unlike language values; zero backups is accepted, while -1
// backups, a zero interval and text such as "many" or "30s" fall back to the defaults.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredNumbersTest,
    testing::Values(TNumberCase{"missingGivesDefaults", "", DefaultBackupCount, DefaultRecoveryInterval},
                    TNumberCase{"given", "backup.count=5\r\nrecovery.interval=120\r\n", 5, 120},
                    TNumberCase{"zeroBackupsTurnsThemOff", "backup.count=0\r\n", 0, DefaultRecoveryInterval},
                    TNumberCase{"blanksAround", "backup.count= 2 \r\n", 2, DefaultRecoveryInterval},
                    TNumberCase{"outOfRangeGivesDefaults", "backup.count=-1\r\nrecovery.interval=0\r\n",
                                DefaultBackupCount, DefaultRecoveryInterval},
                    TNumberCase{"notANumber", "backup.count=many\r\nrecovery.interval=30s\r\n", DefaultBackupCount,
                                DefaultRecoveryInterval}),
    [](const testing::TestParamInfo<TNumberCase>& info) { return std::string(info.param.name); });
