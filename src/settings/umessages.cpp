/*
 * Keeps one process-wide message catalogue and looks texts up in it. The first lookup or load
 * reads the English file, Messages.properties, from the language folder. LoadMessages clears the
 * table, reads that file again and, for German, lays Messages_de.properties over it, so a key
 * missing there keeps its English text. Keys match without regard to case. Values are unescaped as
 * they are read, and TranslateFmt fills numbered placeholders into the looked-up text.
 */
#include "settings/umessages.h"

#include "core/ufileio.h"
#include "core/utextlines.h"
#include "core/uutf8text.h"
#include "lockleaf_version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {

// Keys keep the spelling of their first appearance; lookups go through the case-folded form.
struct TMessageTable {
    // Key and value pairs in the order first seen; the map gives each folded key its index in this
    // vector.
    std::vector<std::pair<std::string, std::string>> entries;
    std::unordered_map<std::string, std::size_t> indexByFoldedKey;

    void clear() {
        entries.clear();
        indexByFoldedKey.clear();
    }
};

// An empty languageDir means not resolved yet; LanguageDir fills it on first use.
struct TCatalogueState {
    TMessageTable table;
    std::string languageDir;
    // Lookups work from the first moment: the first use of the catalogue loads the English texts.
    bool loaded = false;
};

TCatalogueState& State() {
    static TCatalogueState state;
    return state;
}

std::string FoldKey(const std::string& key) {
    return QString::fromStdString(key).toCaseFolded().toStdString();
}

std::string WithTrailingSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\')
        dir += '/';
    return dir;
}

std::string ExecutableDir() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath().toStdString();
    // Without an application object, the folder of the running program's own resolved path, its
    // last component cut off.
    return QFileInfo(QStringLiteral("/proc/self/exe"))
        .canonicalFilePath()
        .section(QLatin1Char('/'), 0, -2)
        .toStdString();
}

void LoadCatalogueFile(const std::string& fileName) {
    try {
        if (QFileInfo(QString::fromStdString(fileName)).isFile())
            LoadPropertiesFile(fileName);
    } catch (...) {
        // A missing or unreadable catalogue only leaves its keys untranslated.
    }
}

void LoadLanguage(const std::string& languageCode) {
    TCatalogueState& state = State();
    // Set before any file is read: LoadPropertiesFile calls EnsureLoaded, which would otherwise
    // load English again and clear this table midway.
    state.loaded = true;
    state.table.clear();
    const std::string dir = LanguageDir();
    LoadCatalogueFile(dir + "Messages.properties");
    if (languageCode == "de")
        LoadCatalogueFile(dir + "Messages_de.properties");
}

void EnsureLoaded() {
    if (!State().loaded)
        LoadLanguage("en");
}

void StorePair(const std::string& key, const std::string& value) {
    TMessageTable& table = State().table;
    const std::string folded = FoldKey(key);
    const auto found = table.indexByFoldedKey.find(folded);
    // A key seen before under any case keeps its first spelling and place, and only its value is
    // replaced, so the German file overrides English entries; "Save" then "SAVE" leave one entry
    // "Save" with the later value.
    if (found != table.indexByFoldedKey.end()) {
        table.entries[found->second].second = value;
        return;
    }
    table.indexByFoldedKey.emplace(folded, table.entries.size());
    table.entries.emplace_back(key, value);
}

// Reads the four hexadecimal digits after "\u"; -1 when fewer than four are there.
int ParseHexCode(const std::string& text, std::size_t start) {
    if (text.size() - start < 4)
        return -1;
    int code = 0;
    // Builds the value digit by digit: "00e9" gives 0xE9, that is 233.
    for (std::size_t i = 0; i < 4; ++i) {
        const int digit = HexDigitValue(text[start + i]);
        if (digit < 0)
            return -1;
        code = code * 16 + digit;
    }
    return code;
}

// The "\uXXXX" escape starting at text[i] ("\u" already seen): a surrogate pair written as two escapes is one
// character; a surrogate on its own has no UTF-8 form and becomes U+FFFD. Returns where the text goes on. An
// escape without four digits loses its "\u" and what follows is read on as text, as catalogues written for
// the earlier versions expect.
std::size_t AppendUnicodeEscape(std::string& out, const std::string& text, std::size_t i) {
    const int code = ParseHexCode(text, i);
    if (code < 0)
        return i;
    i += 4;
    const auto unit = static_cast<char32_t>(code);
    // A high surrogate directly followed by another escape is paired only if that one holds a low
    // surrogate; the second escape spans six characters, hence i + 6.
    if (IsHighSurrogate(unit) && text.compare(i, 2, "\\u") == 0) {
        const int low = ParseHexCode(text, i + 2);
        if (low >= 0 && IsLowSurrogate(static_cast<char32_t>(low))) {
            AppendUtf8(out, CombineSurrogates(unit, static_cast<char32_t>(low)));
            return i + 6;
        }
    }
    constexpr char32_t kReplacement = 0xFFFD;
    AppendUtf8(out, IsHighSurrogate(unit) || IsLowSurrogate(unit) ? kReplacement : unit);
    return i;
}

} // namespace

std::string LanguageDirBeside(const std::string& executableDir) {
    const std::string exeDir = WithTrailingSlash(executableDir);
    const std::string beside = exeDir + "lang/";
    // The folder beside the program wins, then the installed share folder one level up; when
    // neither exists the beside path is still returned, and loading from it then finds no files.
    if (QFileInfo(QString::fromStdString(beside)).isDir())
        return beside;
    const QString installed = QString::fromStdString(exeDir + "../share/" LOCKLEAF_APP_PROGRAM "/lang/");
    if (QFileInfo(installed).isDir())
        return WithTrailingSlash(QDir::cleanPath(installed).toStdString());
    return beside;
}

std::string LanguageDir() {
    TCatalogueState& state = State();
    // Resolved once and cached; SetLanguageDir replaces it.
    if (state.languageDir.empty())
        state.languageDir = LanguageDirBeside(ExecutableDir());
    return state.languageDir;
}

void SetLanguageDir(const std::string& dir) {
    TCatalogueState& state = State();
    state.languageDir = WithTrailingSlash(dir);
    // Clearing and marking unloaded makes the next lookup read the English file from the new
    // folder.
    state.table.clear();
    state.loaded = false;
}

void LoadMessages(const std::string& languageCode) {
    LoadLanguage(languageCode);
}

std::string Translate(const std::string& key) {
    EnsureLoaded();
    const TMessageTable& table = State().table;
    const auto found = table.indexByFoldedKey.find(FoldKey(key));
    // A missing key shows as "!key!", so an untranslated text stands out instead of vanishing.
    if (found == table.indexByFoldedKey.end())
        return "!" + key + "!";
    return table.entries[found->second].second;
}

std::string TranslateFmt(const std::string& key, const std::vector<std::string>& args) {
    std::string text = Translate(key);
    // Each argument replaces every "{i}" in turn: "{0} of {1}" with "3" and "5" gives "3 of 5".
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string placeholder = "{" + std::to_string(i) + "}";
        std::string filled;
        std::size_t from = 0;
        for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, from)) {
            filled.append(text, from, at - from);
            filled += args[i];
            from = at + placeholder.size();
        }
        filled.append(text, from, std::string::npos);
        text = std::move(filled);
    }
    return text;
}

void LoadPropertiesFile(const std::string& fileName) {
    EnsureLoaded();
    const std::string content = ReadWholeFile(fileName);
    for (const std::string& rawLine : SplitTextLines(content)) {
        const std::string line = TrimControls(rawLine);
        // Empty lines and lines starting with "#" or "!" are comments.
        if (line.empty() || line.front() == '#' || line.front() == '!')
            continue;
        // The split is at the first "=", so a value may contain further ones; keys are only
        // trimmed, values also unescaped.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        StorePair(TrimControls(line.substr(0, equals)), UnescapeValue(TrimControls(line.substr(equals + 1))));
    }
}

std::string UnescapeValue(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i++];
            continue;
        }
        const char escaped = text[i + 1];
        i += 2;
        switch (escaped) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u':
            // Returns the index after the escape, or i unchanged when it had no four digits.
            i = AppendUnicodeEscape(out, text, i);
            break;
        default:
            // Covers ":", "=" and "\" as well: the character stands for itself.
            out += escaped;
            break;
        }
    }
    return out;
}
