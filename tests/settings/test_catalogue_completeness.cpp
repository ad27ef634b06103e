// Checks the delivered catalogue files against each other and against the keys the program's code looks up.
#include "settings/umessages.h"

#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

const fs::path SourceDir = LOCKLEAF_SOURCE_DIR;

// Binary mode keeps bytes and line ends as stored; a file that cannot be opened gives an empty
// string rather than an error.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    // Returns the text from its first to its last non-blank character; empty or all-blank input
    // gives an empty string.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Folds through QString so non-ASCII letters fold too; catalogue keys and looked-up keys both pass
// through here before they are compared.
std::string Folded(const std::string& key) {
    return QString::fromStdString(key).toCaseFolded().toStdString();
}

// Raw key=value pairs of a catalogue file, by folded key; a second occurrence of a key is reported.
std::map<std::string, std::string> ReadCatalogue(const fs::path& file) {
    std::map<std::string, std::string> pairs;
    std::istringstream lines(ReadText(file));
    std::string line;
    while (std::getline(lines, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#' || line[0] == '!')
            continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            ADD_FAILURE() << file << ": line without \"=\": " << line;
            continue;
        }
        // Only the first "=" splits, so "a = b = c" gives key "a" and value "b = c"; the key is
        // folded, the value kept raw with its escapes.
        const std::string key = Folded(Trim(line.substr(0, equals)));
        // emplace keeps the first value and returns false on a repeat, so keys differing only in
        // case are reported as duplicates.
        if (!pairs.emplace(key, Trim(line.substr(equals + 1))).second)
            ADD_FAILURE() << file << ": key defined twice: " << key;
    }
    return pairs;
}

std::set<std::string> Placeholders(const std::string& text) {
    std::set<std::string> found;
    // Matches a brace, digits and a brace and nothing looser; as a set it ignores count and order,
    // so "{0} {0} {1}" equals "{1} {0}".
    static const std::regex placeholder(R"(\{\d+\})");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return found;
}

bool IsIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Keys passed as a string literal straight to Translate(...) or TranslateFmt(...), and keys listed in a
// "catalogue-keys:" comment.
void CollectKeys(const std::string& source, const std::string& where, std::map<std::string, std::string>& keys) {
    // TranslateFmt is searched for by its own name; the later search for Translate also lands on
    // every "TranslateFmt" but skips it because "F" follows.
    for (const std::string name : {"TranslateFmt", "Translate"}) {
        for (auto at = source.find(name); at != std::string::npos; at = source.find(name, at + 1)) {
            // A name preceded by a letter, digit or underscore is the tail of a longer identifier
            // and is skipped.
            if (at > 0 && IsIdentifierChar(source[at - 1]))
                continue;
            std::size_t i = at + name.size();
            if (i < source.size() && IsIdentifierChar(source[i]))
                continue;
            while (i < source.size() && std::isspace(static_cast<unsigned char>(source[i])))
                ++i;
            if (i >= source.size() || source[i] != '(')
                continue;
            ++i;
            while (i < source.size() && std::isspace(static_cast<unsigned char>(source[i])))
                ++i;
            // Only a string literal right after "(", blanks allowed between, is taken, running to
            // the next double quote; a key passed as a variable or expression is not collected
            // here.
            if (i >= source.size() || source[i] != '"')
                continue;
            const auto end = source.find('"', i + 1);
            if (end != std::string::npos)
                keys.emplace(source.substr(i + 1, end - i - 1), where);
        }
    }
    static const std::string marker = "catalogue-keys:";
    for (auto at = source.find(marker); at != std::string::npos; at = source.find(marker, at + 1)) {
        // The keys listed after a marker are blank-separated and end at the line's end; with no
        // newline after it the npos length makes substr take the rest of the source.
        std::istringstream listed(source.substr(at + marker.size(), source.find('\n', at) - at - marker.size()));
        std::string key;
        while (listed >> key)
            keys.emplace(key, where);
    }
}

// Tables of keys (caption and hint keys per action, say) name their keys as plain literals: every literal that
// looks like a key of one of the catalogue's groups ("menu.", "tooltip." ...) counts, file names excepted.
void CollectKeyLikeLiterals(const std::string& source, const std::string& where, const std::set<std::string>& groups,
                            std::map<std::string, std::string>& keys) {
    // Group 1 is a lowercase word and group 2 one or more ".part" pieces, so "tooltip.about"
    // splits into "tooltip" and ".about"; a literal without a dot never matches.
    static const std::regex literal(R"re("([a-z][a-z0-9]*)((?:\.[a-z0-9]+)+)")re");
    static const std::regex fileName(R"(\.(properties|ini|exe|lockleaf|txt|etf|png|svg|md|json|h|cpp)$)");
    for (auto it = std::sregex_iterator(source.begin(), source.end(), literal); it != std::sregex_iterator(); ++it) {
        const std::string key = (*it)[1].str() + (*it)[2].str();
        // A literal counts only when its first word is a catalogue group, and one ending in a
        // listed extension, such as "menu.svg", is dropped.
        if (groups.count((*it)[1].str()) && !std::regex_search(key, fileName))
            keys.emplace(key, where);
    }
}

std::map<std::string, std::string> KeysLookedUpByProgram(const std::set<std::string>& groups) {
    std::map<std::string, std::string> keys;
    // Walks every .cpp and .h file under src; emplace keeps the first file a key was seen in,
    // which the failure message then names.
    for (const auto& entry : fs::recursive_directory_iterator(SourceDir / "src")) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        const std::string source = ReadText(entry.path());
        CollectKeys(source, entry.path().string(), keys);
        CollectKeyLikeLiterals(source, entry.path().string(), groups, keys);
    }
    // Further keys come from dynamic_keys.txt, one per trimmed line, with blank lines and lines
    // starting with '#' skipped.
    std::istringstream listed(ReadText(SourceDir / "tests" / "settings" / "dynamic_keys.txt"));
    std::string line;
    while (std::getline(listed, line)) {
        line = Trim(line);
        if (!line.empty() && line[0] != '#')
            keys.emplace(line, "dynamic_keys.txt");
    }
    return keys;
}

class DeliveredCatalogueTest : public testing::Test {
protected:
    // Both catalogues are read once for the whole suite into static maps that every test of the
    // suite shares.
    static void SetUpTestSuite() {
        english = ReadCatalogue(SourceDir / "lang" / "Messages.properties");
        german = ReadCatalogue(SourceDir / "lang" / "Messages_de.properties");
    }

    static std::map<std::string, std::string> english;
    static std::map<std::string, std::string> german;
};

std::map<std::string, std::string> DeliveredCatalogueTest::english;
std::map<std::string, std::string> DeliveredCatalogueTest::german;

TEST_F(DeliveredCatalogueTest, BothLanguagesDefineTheSameKeys) {
    // An empty map would let both loops pass without checking anything, so the English catalogue
    // must have loaded.
    ASSERT_FALSE(english.empty());
    for (const auto& [key, value] : english)
        EXPECT_TRUE(german.count(key)) << "missing in German: " << key;
    for (const auto& [key, value] : german)
        EXPECT_TRUE(english.count(key)) << "missing in English: " << key;
}

TEST_F(DeliveredCatalogueTest, TranslationsKeepThePlaceholders) {
    for (const auto& [key, value] : english) {
        EXPECT_FALSE(value.empty()) << "empty English text: " << key;
        if (german.count(key)) {
            EXPECT_EQ(Placeholders(value), Placeholders(german.at(key))) << key;
        }
    }
}

TEST_F(DeliveredCatalogueTest, EveryKeyTheProgramLooksUpExists) {
    std::set<std::string> groups;
    // The group is the text before the first dot: "menu.file.new" gives "menu"; a key without a
    // dot is its own group.
    for (const auto& [key, value] : english)
        groups.insert(key.substr(0, key.find('.')));
    for (const auto& [key, where] : KeysLookedUpByProgram(groups)) {
        // Looked-up keys are folded the same way as catalogue keys, so a literal in another case
        // still counts as present.
        EXPECT_TRUE(english.count(Folded(key))) << key << " (used in " << where << ") is not in Messages.properties";
        EXPECT_TRUE(german.count(Folded(key))) << key << " (used in " << where << ") is not in Messages_de.properties";
    }
}

TEST_F(DeliveredCatalogueTest, EveryTextLoadsAsValidUtf8) {
    for (const std::string language : {"en", "de"}) {
        SetLanguageDir((SourceDir / "lang").string());
        LoadMessages(language);
        for (const auto& [key, value] : english) {
            const std::string text = Translate(key);
            // "!key!" is the form a lookup returns for a key the loaded table lacks.
            EXPECT_NE(text, "!" + key + "!") << key;
            // Decoding as UTF-8 into a QString and encoding back gives the same bytes only for
            // valid UTF-8; invalid sequences come back replaced.
            EXPECT_EQ(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdString(), text)
                << language << ": " << key;
        }
    }
}

TEST_F(DeliveredCatalogueTest, GermanTextsAreLoadedForGerman) {
    SetLanguageDir((SourceDir / "lang").string());
    LoadMessages("de");
    // Loading "en" afterwards must bring the English text back, since the loaded table is
    // process-wide.
    EXPECT_EQ(Translate("button.cancel"), "Abbrechen");
    EXPECT_EQ(TranslateFmt("menu.file.recent.notfound", {"a.lockleaf"}),
              "Die Datei \xE2\x80\x9E"
              "a.lockleaf\xE2\x80\x9C existiert nicht mehr.");
    LoadMessages("en");
    EXPECT_EQ(Translate("button.cancel"), "Cancel");
}

TEST_F(DeliveredCatalogueTest, ProductNameAndPathsFillTheirPlaceholders) {
    SetLanguageDir((SourceDir / "lang").string());
    for (const std::string language : {"en", "de"}) {
        LoadMessages(language);
        // The argument must show up in the result, so each of these keys must hold a {0} in both
        // languages.
        for (const std::string key : {"menu.help.about", "tooltip.about"})
            EXPECT_NE(TranslateFmt(key, {"KV-Lockleaf"}).find("KV-Lockleaf"), std::string::npos) << key;
        EXPECT_NE(TranslateFmt("menu.help.checkupdates.notfound", {"/opt/x/updater"}).find("/opt/x/updater"),
                  std::string::npos);
        EXPECT_NE(Translate("passwordgen.success.copied").find("30"), std::string::npos);
    }
}

} // namespace
