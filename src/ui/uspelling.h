// Spelling in the main window: View > Spelling and its language, the underlines in the entry editor and the
// suggestions of its context menu. Words the user accepts go into the notebook's own dictionary (kept inside the
// encrypted document by the session) or into a list for this run of the program that a lock wipes.
#pragma once

#include "crypto/usecrets.h"
#include "model/unotebookwords.h"
#include "spell/uspellchecker.h"
#include "ui/uspellsuggestions.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <set>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;
class TDocumentSession;
class TSourceEditor;
class TSpellHighlighter;

// Settings "spell.enabled" (default: on when there is a dictionary for the language) and "spell.language"
// (default: the dictionary of the program's language).
inline constexpr char SpellEnabledSetting[] = "spell.enabled";
inline constexpr char SpellLanguageSetting[] = "spell.language";

// The dictionaries there are and the one the settings choose, for every window that checks spelling.
struct TSpellChoice {
    std::vector<TDictionary> Dictionaries;
    QString Language; // empty when there is no dictionary
    bool Enabled = false;
    [[nodiscard]] const TDictionary* Chosen() const;
};
[[nodiscard]] TSpellChoice CurrentSpellChoice();

class TSpelling : public QObject {
    Q_OBJECT
public:
    // Suggestions at most at the top of the context menu.
    static constexpr int kMaxSuggestions = SpellSuggestions::kMax;

    // report shows a sentence on the window's status bar. The actions are the window's (owner), so that a lock
    // disables them with the others.
    TSpelling(TSourceEditor& editor, TDocumentSession& session, QObject* owner, std::function<void(QString)> report);
    ~TSpelling() override;

    // View > Spelling and View > Spelling Language, at the end of menu.
    void AddToMenu(QMenu& menu);
    void ApplyTranslations();
    // The dictionaries there are now and the settings; loads the one chosen.
    void ApplySettings();

    // What the context menu offers for the misspelled word at position, put at the top of menu.
    void FillContextMenu(QMenu& menu, int position);
    // The commands behind it, for the word between start and end when it is still word: false when the text
    // there has changed since.
    bool ReplaceWord(int start, int end, const TSecretString& word, const QString& replacement);
    bool AddToNotebook(int start, int end, const TSecretString& word);
    bool IgnoreForSession(int start, int end, const TSecretString& word);

    // Whether a word (UTF-8) is taken as right: the notebook's words, the ignored ones, the dictionary.
    [[nodiscard]] bool Accepts(std::string_view word) const;
    [[nodiscard]] bool IsActive() const;
    // Whether a dictionary is still being read, or lines the screen needs still being checked.
    [[nodiscard]] bool IsSettled() const;
    [[nodiscard]] TSpellHighlighter& Highlighter() const { return *FHighlighter; }
    [[nodiscard]] const TSpellChecker& Checker() const { return FChecker; }

    // The window locks: the ignored words are wiped and every underline goes.
    void Lock();
    void Unlock();
    // The notebook's words may have changed (another document, a merge, a reload).
    void DocumentChanged();

private:
    void ToggleEnabled();
    void ChooseLanguage(const QString& language);
    void Load();
    // The dictionary being read is ready: used, or said not to load.
    void PollLoad();
    [[nodiscard]] bool StillThere(int start, int end, const TSecretString& word) const;
    void RebuildLanguageMenu();

    TSourceEditor& FEditor;
    TDocumentSession& FSession;
    std::function<void(QString)> FReport;
    TSpellChecker FChecker;
    TSpellHighlighter* FHighlighter = nullptr;
    TNotebookWords FIgnored;
    std::vector<TDictionary> FDictionaries;
    QString FLanguage;           // the dictionary chosen, empty when there is none
    std::set<QString> FReported; // dictionaries that failed to load and were said so already
    bool FLocked = false;
    TDictionaryLoad FLoading; // the dictionary being read, if any
    QString FLoadingLanguage;
    QTimer FLoadPoll;

    QAction* FActionSpelling = nullptr;
    QMenu* FMenuLanguage = nullptr;
    QActionGroup* FLanguageGroup = nullptr;
};
