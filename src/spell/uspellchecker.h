// The spelling engine: a Hunspell dictionary of the system, and which dictionaries there are. Everything stays
// in this process: no word is handed to a service, written to a file or logged.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>
#include <string_view>
#include <vector>

class Hunspell;
struct TLoadedDictionary;
using TDictionaryLoad = std::shared_future<std::shared_ptr<const TLoadedDictionary>>;

// A dictionary: LANGUAGE.aff and LANGUAGE.dic side by side, named by the language ("en_US", "de_DE").
struct TDictionary {
    QString Language;
    QString AffixPath;
    QString WordsPath;
};

// The system's dictionary folders, in the order they are searched.
[[nodiscard]] QStringList SystemDictionaryFolders();
// The folders searched from now on; empty: the system's again. For tests, which bring their own dictionary.
void SetDictionaryFolders(const QStringList& folders);
[[nodiscard]] QStringList DictionaryFolders();
// Every dictionary of the folders, by language; a language found twice is taken from the first folder.
[[nodiscard]] std::vector<TDictionary> FindDictionaries(const QStringList& folders = DictionaryFolders());
// The dictionary for a program language ("en", "de"): its main country's (en_US, de_DE) first, then any of
// that language. -1 when there is none.
[[nodiscard]] int DictionaryForLanguage(const std::vector<TDictionary>& dictionaries, const QString& language);

class TSpellChecker {
public:
    // Words longer than this are taken as they are: Hunspell refuses them anyway.
    static constexpr std::size_t kMaxWordBytes = 100;

    TSpellChecker();
    ~TSpellChecker();
    TSpellChecker(const TSpellChecker&) = delete;
    TSpellChecker& operator=(const TSpellChecker&) = delete;

    // Reading a large dictionary takes half a second: it is read on a worker thread, once per process, and
    // every window shares it (all on the GUI thread). The result is null when its files cannot be read, its
    // word list has no count in its first line or its encoding is unknown here.
    [[nodiscard]] static TDictionaryLoad LoadInBackground(const TDictionary& dictionary);
    // The loaded dictionary in place of the one before; false (and none) for a failed load.
    bool Use(const std::shared_ptr<const TLoadedDictionary>& loaded);
    // Both in one, waiting for the load.
    bool Load(const TDictionary& dictionary);
    void Unload();
    [[nodiscard]] bool IsLoaded() const { return FDictionary != nullptr; }
    [[nodiscard]] QString Language() const;

    // Whether the dictionary knows word (UTF-8). Without a dictionary, and for a word its encoding cannot hold
    // (another script), every word is taken as right.
    [[nodiscard]] bool IsCorrect(std::string_view word) const;
    // Up to max replacements for word, best first. Hunspell may take half a second for a long compound word.
    [[nodiscard]] QStringList Suggest(std::string_view word, int max) const;

    // Suggest for a worker thread, of the dictionary loaded now, while this checker goes on checking on its own
    // thread: the worker uses a second engine of the same dictionary, read on its first use (half a second for
    // a large one) and kept for the process, one worker at a time. Costs the dictionary's memory once more, which
    // is still better than a GUI thread that waits for a worker's suggestions before it may check again.
    using TSuggest = std::function<QStringList(std::string_view word, int max)>;
    [[nodiscard]] TSuggest SuggesterForWorkers() const;

private:
    std::shared_ptr<const TLoadedDictionary> FDictionary;
};
