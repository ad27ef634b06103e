/*
 * Finds Hunspell dictionaries in folders, reads each pair of files once on a background thread,
 * and checks words and suggests replacements through the loaded engine. ReadDictionary checks the
 * affix file's declared encoding and the word list's count line before building an engine.
 * LoadInBackground caches the shared future per pair of paths, and Use and Load install the result
 * in a checker. Words arrive as UTF-8; Encode converts them into the dictionary's encoding and
 * Decode converts suggestions back, and the temporary strings that held a word are wiped.
 * SuggesterForWorkers returns a closure that shares the dictionary and builds a second engine
 * under its mutex.
 */
#include "spell/uspellchecker.h"

#include "crypto/usecrets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell.hxx>

#include <algorithm>
#include <charconv>
#include <map>
#include <mutex>

// How Encode and Decode convert: Utf8 and Latin1 by hand, Other through Qt's converters named by
// EncodingName.
enum class TEncoding { Utf8, Latin1, Other };

struct TLoadedDictionary {
    // Hunspell's checks change its own buffers: one thread at a time, the GUI thread.
    std::unique_ptr<Hunspell> Engine;
    QString Language;
    TEncoding Encoding = TEncoding::Utf8;
    QByteArray EncodingName; // for Other
    // Kept so that the worker engine can later be built from the same two files.
    TDictionary Files;
    // The workers' engine, read when first asked for; only under its mutex.
    mutable std::mutex WorkerMutex;
    mutable std::unique_ptr<Hunspell> WorkerEngine;
};

namespace {

// Set by SetDictionaryFolders; while it is empty, DictionaryFolders returns the system folders.
QStringList& FolderOverride() {
    static QStringList folders;
    return folders;
}

// The value of the affix file's SET line: the encoding of both files. Hunspell's default is ISO8859-1.
QByteArray AffixEncoding(const QString& affixPath, bool& readable) {
    // readable tells whether the file opened, which is separate from finding no SET line. Only the
    // first 1000 lines are searched; without a SET line among them, the default is returned.
    QFile file(affixPath);
    readable = file.open(QIODevice::ReadOnly);
    if (!readable)
        return {};
    for (int lines = 0; !file.atEnd() && lines < 1000; ++lines) {
        const QByteArray line = file.readLine().trimmed();
        // The value is whatever follows "SET" and a blank, trimmed: "SET UTF-8" gives "UTF-8".
        if (line.startsWith("SET ") || line.startsWith("SET\t"))
            return line.mid(4).trimmed();
    }
    return "ISO8859-1";
}

// The first line of a word list is the number of words that follow.
bool HasWordCount(const QString& wordsPath) {
    // After trimming, the line must be a positive decimal number and nothing else: "1234" passes;
    // "1234 words", "0" and an empty line do not.
    QFile file(wordsPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray first = file.readLine().trimmed();
    if (first.startsWith("\xEF\xBB\xBF"))
        first.remove(0, 3);
    unsigned long count = 0;
    const auto [end, error] = std::from_chars(first.constData(), first.constData() + first.size(), count);
    return error == std::errc() && end == first.constData() + first.size() && count > 0;
}

bool IsLatin1Name(const QByteArray& name) {
    // Case, hyphens and underscores are ignored, so "iso-8859-1", "ISO8859_1" and "latin1" all
    // match.
    const QByteArray plain = name.toUpper().replace("-", "").replace("_", "");
    return plain == "ISO88591" || plain == "LATIN1";
}

// A std::string that held a word: its whole buffer is wiped before it goes.
void WipeString(std::string& text) {
    TSecretString(std::move(text)).Wipe();
}

void WipeString(QString& text) {
    std::fill(text.begin(), text.end(), QChar());
    text.clear();
}

} // namespace

QStringList SystemDictionaryFolders() {
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell"),
            QStringLiteral("/usr/share/myspell/dicts")};
}

void SetDictionaryFolders(const QStringList& folders) {
    FolderOverride() = folders;
}

QStringList DictionaryFolders() {
    return FolderOverride().isEmpty() ? SystemDictionaryFolders() : FolderOverride();
}

// Folders are visited in order, and the first pair found for a language wins. The std::map then
// returns the list sorted by language name. A .dic without a matching .aff beside it is skipped.
std::vector<TDictionary> FindDictionaries(const QStringList& folders) {
    std::map<QString, TDictionary> found;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QFileInfo& words : dir.entryInfoList({QStringLiteral("*.dic")}, QDir::Files, QDir::Name)) {
            const QString language = words.completeBaseName();
            const QString affix = dir.filePath(language + QStringLiteral(".aff"));
            // Hyphenation patterns share the extension but come without an affix file.
            if (found.count(language) > 0 || !QFileInfo(affix).isFile())
                continue;
            found[language] = {language, affix, words.absoluteFilePath()};
        }
    }
    std::vector<TDictionary> list;
    for (auto& [language, dictionary] : found)
        list.push_back(std::move(dictionary));
    return list;
}

// For "en", an "en_US" entry is returned when present. Otherwise the first entry in list order is
// returned whose name is "en" or starts with "en_" or "en-", such as "en_GB". The "_" or "-" keeps
// "en" from matching a name like "enm". Languages other than en and de skip the first step.
int DictionaryForLanguage(const std::vector<TDictionary>& dictionaries, const QString& language) {
    static const std::map<QString, QString> kMainCountry = {{QStringLiteral("en"), QStringLiteral("en_US")},
                                                            {QStringLiteral("de"), QStringLiteral("de_DE")}};
    const auto main = kMainCountry.find(language);
    const auto index = [&](auto&& match) {
        const auto it = std::find_if(dictionaries.begin(), dictionaries.end(), match);
        return it == dictionaries.end() ? -1 : static_cast<int>(it - dictionaries.begin());
    };
    if (main != kMainCountry.end())
        if (const int exact = index([&](const TDictionary& d) { return d.Language == main->second; }); exact >= 0)
            return exact;
    return index([&](const TDictionary& d) {
        return d.Language == language || d.Language.startsWith(language + QLatin1Char('_')) ||
               d.Language.startsWith(language + QLatin1Char('-'));
    });
}

TSpellChecker::TSpellChecker() = default;
TSpellChecker::~TSpellChecker() = default;

namespace {
// Runs on a worker thread. It returns null without building an engine when the affix file cannot
// be opened, the word list lacks a count line, or the encoding is not UTF-8, not a Latin-1 name,
// and not one Qt can both encode and decode.
std::shared_ptr<const TLoadedDictionary> ReadDictionary(const TDictionary& dictionary) {
    bool readable = false;
    const QByteArray encoding = AffixEncoding(dictionary.AffixPath, readable);
    if (!readable || !HasWordCount(dictionary.WordsPath))
        return nullptr;
    auto loaded = std::make_shared<TLoadedDictionary>();
    if (encoding.toUpper() == "UTF-8" || encoding.toUpper() == "UTF8") {
        loaded->Encoding = TEncoding::Utf8;
    } else if (IsLatin1Name(encoding)) {
        loaded->Encoding = TEncoding::Latin1;
    } else {
        if (!QStringEncoder(encoding.constData()).isValid() || !QStringDecoder(encoding.constData()).isValid())
            return nullptr;
        loaded->Encoding = TEncoding::Other;
        loaded->EncodingName = encoding;
    }
    // Paths go through QFile::encodeName to reach the engine in the file system's byte form.
    loaded->Engine = std::make_unique<Hunspell>(QFile::encodeName(dictionary.AffixPath).constData(),
                                                QFile::encodeName(dictionary.WordsPath).constData());
    loaded->Language = dictionary.Language;
    loaded->Files = dictionary;
    return loaded;
}
} // namespace

// The cache is keyed by both paths, so every call for the same files, from any thread, shares one
// future and one read. A failed read stays cached as a null result. The lambda copies dictionary
// because the thread outlives this call.
TDictionaryLoad TSpellChecker::LoadInBackground(const TDictionary& dictionary) {
    static std::mutex mutex;
    static std::map<std::pair<QString, QString>, TDictionaryLoad> loads;
    const std::lock_guard<std::mutex> lock(mutex);
    TDictionaryLoad& load = loads[{dictionary.AffixPath, dictionary.WordsPath}];
    // A default-constructed entry is not valid, which marks a pair not yet asked for.
    if (!load.valid())
        load = std::async(std::launch::async, [dictionary] { return ReadDictionary(dictionary); }).share();
    return load;
}

bool TSpellChecker::Use(const std::shared_ptr<const TLoadedDictionary>& loaded) {
    FDictionary = loaded;
    return FDictionary != nullptr;
}

bool TSpellChecker::Load(const TDictionary& dictionary) {
    // get() blocks until the read has finished.
    return Use(LoadInBackground(dictionary).get());
}

void TSpellChecker::Unload() {
    FDictionary.reset();
}

QString TSpellChecker::Language() const {
    return FDictionary != nullptr ? FDictionary->Language : QString();
}

namespace {
// word in the dictionary's encoding, false when it cannot be written in it.
bool Encode(const TLoadedDictionary& dictionary, std::string_view word, std::string& encoded) {
    encoded.clear();
    switch (dictionary.Encoding) {
    case TEncoding::Utf8:
        encoded.assign(word);
        return true;
    case TEncoding::Latin1:
        // Two-byte sequences up to U+00FF are the whole of Latin-1 beyond ASCII.
        for (std::size_t i = 0; i < word.size(); ++i) {
            const auto c = static_cast<unsigned char>(word[i]);
            if (c < 0x80) {
                encoded.push_back(static_cast<char>(c));
            } else if ((c == 0xC2 || c == 0xC3) && i + 1 < word.size()) {
                // For "é", C3 A9 gives ((0xC3 & 3) << 6) | (0xA9 & 0x3F) = 0xC0 | 0x29 = 0xE9.
                encoded.push_back(
                    static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(word[++i]) & 0x3F)));
            } else {
                // Any other lead byte, or a lead byte at the end of word, is a character outside
                // Latin-1.
                return false;
            }
        }
        return true;
    case TEncoding::Other: {
        QString text = QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
        // ConvertInvalidToNull turns characters missing from the encoding into null bytes, so a
        // null in the output, or an encoder error, marks the word as not representable.
        QStringEncoder encoder(dictionary.EncodingName.constData(), QStringConverter::Flag::ConvertInvalidToNull);
        QByteArray bytes = encoder.encode(text);
        const bool ok = !encoder.hasError() && !bytes.contains('\0');
        encoded.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        // The intermediate byte array and QString are wiped before they go; encoded itself is
        // wiped by the callers.
        std::fill(bytes.begin(), bytes.end(), '\0');
        WipeString(text);
        return ok;
    }
    }
    return false;
}

// Turns the engine's suggestions back into text; for Other, a new decoder is made by name on each
// call.
QString Decode(const TLoadedDictionary& dictionary, const std::string& encoded) {
    switch (dictionary.Encoding) {
    case TEncoding::Utf8:
        return QString::fromStdString(encoded);
    case TEncoding::Latin1:
        return QString::fromLatin1(encoded.data(), static_cast<qsizetype>(encoded.size()));
    case TEncoding::Other:
        break;
    }
    QStringDecoder decoder(dictionary.EncodingName.constData());
    return decoder.decode(QByteArrayView(encoded.data(), static_cast<qsizetype>(encoded.size())));
}

// Up to max suggestions of engine, which belongs to dictionary; the caller holds the engine for itself.
QStringList SuggestWith(const TLoadedDictionary& dictionary, Hunspell& engine, std::string_view word, int max) {
    QStringList list;
    if (word.size() > TSpellChecker::kMaxWordBytes)
        return list;
    std::string encoded;
    // A word the encoding cannot hold, or one longer than kMaxWordBytes, gets an empty list.
    if (Encode(dictionary, word, encoded)) {
        std::vector<std::string> suggestions = engine.suggest(encoded);
        // Every suggestion is wiped, including those past max that are never decoded.
        for (std::string& suggestion : suggestions) {
            if (list.size() < max)
                list.push_back(Decode(dictionary, suggestion));
            WipeString(suggestion);
        }
    }
    WipeString(encoded);
    return list;
}

} // namespace

// Leans towards correct: with no dictionary, an overlong word, or a word the encoding cannot hold,
// the answer is true. The engine is asked only when Encode succeeds.
bool TSpellChecker::IsCorrect(std::string_view word) const {
    if (!FDictionary || word.size() > kMaxWordBytes)
        return true;
    std::string encoded;
    const bool known = !Encode(*FDictionary, word, encoded) || FDictionary->Engine->spell(encoded);
    WipeString(encoded);
    return known;
}

QStringList TSpellChecker::Suggest(std::string_view word, int max) const {
    if (!FDictionary)
        return {};
    // Uses the main engine on the caller's thread, as IsCorrect does.
    return SuggestWith(*FDictionary, *FDictionary->Engine, word, max);
}

// The closure holds its own shared_ptr, so it keeps suggesting from the dictionary loaded at the
// time it was made, even after this checker unloads or switches. The mutex lets only one worker at
// a time use WorkerEngine, which is built inside the lock on the first call.
TSpellChecker::TSuggest TSpellChecker::SuggesterForWorkers() const {
    return [dictionary = FDictionary](std::string_view word, int max) {
        if (!dictionary)
            return QStringList();
        const std::lock_guard<std::mutex> lock(dictionary->WorkerMutex);
        if (!dictionary->WorkerEngine)
            dictionary->WorkerEngine =
                std::make_unique<Hunspell>(QFile::encodeName(dictionary->Files.AffixPath).constData(),
                                           QFile::encodeName(dictionary->Files.WordsPath).constData());
        return SuggestWith(*dictionary, *dictionary->WorkerEngine, word, max);
    };
}
