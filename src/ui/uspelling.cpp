/*
 * Ties spell checking to the main window's source editor. The settings and the installed
 * dictionaries choose a language, its dictionary is read on a worker that a timer polls, and a
 * highlighter underlines every word that Accepts rejects. The editor's context menu gets
 * suggestions, Add to Notebook and Ignore for the misspelled word under the click, and each
 * command first checks that the word is still in place. Lock wipes the ignored words and hides the
 * underlines; Unlock runs Load again. Nothing loads before ApplySettings has filled FDictionaries,
 * and the language submenu is filled only after AddToMenu has created it.
 */
#include "ui/uspelling.h"

#include "editor/uscintillacall.h"
#include "editor/usourceeditor.h"
#include "session/udocumentsession.h"
#include "settings/ulanguage.h"
#include "settings/usettings.h"
#include "spell/uspellhighlighter.h"
#include "ui/uspellsuggestions.h"
#include "ui/utr.h"

#include <QAction>
#include <QActionGroup>
#include <QLocale>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <utility>

namespace {
using Sci = QsciScintillaBase;

// A word at the start of a sentence is capitalised: "Lockleaf" stands for an accepted "lockleaf" too.
template <typename TContains> bool ContainsAnyCase(std::string_view word, TContains&& contains) {
    // The word is tried as it stands first; only an ASCII capital first letter earns a second try,
    // so "Über" is looked up just once.
    if (contains(word))
        return true;
    if (word.empty() || word[0] < 'A' || word[0] > 'Z')
        return false;
    TSecretString lower(word);
    // Only the first byte changes: "LockLeaf" is tried again as "lockLeaf", not as "lockleaf".
    lower.Data()[0] = static_cast<char>(lower.Data()[0] - 'A' + 'a');
    return contains(lower.View());
}

// Builds the menu caption for a dictionary code from the native language name with a capital, the
// native territory when the code has one, and then the code itself, e.g. "de_DE" gives "Deutsch
// (Deutschland) – de_DE". A code that QLocale does not recognise is shown as it is.
QString LanguageCaption(const QString& language) {
    const QLocale locale(language);
    if (locale.language() == QLocale::C)
        return language;
    QString name = locale.nativeLanguageName();
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    const QString territory = locale.nativeTerritoryName();
    if (language.contains(QLatin1Char('_')) && !territory.isEmpty())
        name += QStringLiteral(" (%1)").arg(territory);
    return QStringLiteral("%1 \u2013 %2").arg(name, language);
}
} // namespace

TSpelling::TSpelling(TSourceEditor& editor, TDocumentSession& session, QObject* owner,
                     std::function<void(QString)> report)
    : QObject(owner), FEditor(editor), FSession(session), FReport(std::move(report)) {
    // The highlighter asks Accepts for every word, so the ignored words, the notebook's words and
    // the dictionary all count.
    FHighlighter = new TSpellHighlighter(FEditor, [this](std::string_view word) { return Accepts(word); });
    FActionSpelling = new QAction(owner);
    FActionSpelling->setObjectName(QStringLiteral("ActionSpelling"));
    FActionSpelling->setCheckable(true);
    connect(FActionSpelling, &QAction::triggered, this, &TSpelling::ToggleEnabled);
    FLanguageGroup = new QActionGroup(this);
    FLanguageGroup->setExclusive(true);
    // The window frees the editor before this object: neither may reach the other once it is gone.
    FEditor.SetContextMenuHook([self = QPointer<TSpelling>(this)](QMenu& menu, int position) {
        if (self)
            self->FillContextMenu(menu, position);
    });
    // Every 20 ms while a dictionary is being read, PollLoad checks whether the worker is done;
    // the timer stops as soon as it is.
    FLoadPoll.setInterval(20);
    connect(&FLoadPoll, &QTimer::timeout, this, &TSpelling::PollLoad);
}

TSpelling::~TSpelling() = default;

void TSpelling::AddToMenu(QMenu& menu) {
    menu.addSeparator();
    menu.addAction(FActionSpelling);
    // The submenu stays untitled and empty until ApplyTranslations sets its title and fills it.
    FMenuLanguage = menu.addMenu(QString());
    FMenuLanguage->setObjectName(QStringLiteral("MenuSpellingLanguage"));
}

void TSpelling::ApplyTranslations() {
    FActionSpelling->setText(Tr("menu.view.spelling"));
    if (FMenuLanguage != nullptr)
        FMenuLanguage->setTitle(Tr("menu.view.spellinglanguage"));
    // The submenu is built anew because its no-dictionary line is a translated text.
    RebuildLanguageMenu();
}

void TSpelling::RebuildLanguageMenu() {
    if (FMenuLanguage == nullptr)
        return;
    FMenuLanguage->clear();
    // QMenu::clear deletes only the actions the menu owns; these belong to the group, so they are
    // deleted here, or they would pile up with every rebuild.
    for (QAction* action : FLanguageGroup->actions())
        delete action;
    // Without dictionaries the submenu holds one disabled line instead of staying empty.
    if (FDictionaries.empty()) {
        QAction* none = FMenuLanguage->addAction(Tr("menu.view.spelling.nodictionary"));
        none->setObjectName(QStringLiteral("ActionNoDictionary"));
        none->setEnabled(false);
        return;
    }
    for (const TDictionary& dictionary : FDictionaries) {
        QAction* action = new QAction(LanguageCaption(dictionary.Language), FLanguageGroup);
        action->setObjectName(QStringLiteral("ActionSpellLanguage_") + dictionary.Language);
        action->setCheckable(true);
        // The exclusive group keeps at most one language checked; none is checked when FLanguage
        // names no listed dictionary.
        action->setChecked(dictionary.Language == FLanguage);
        connect(action, &QAction::triggered, this,
                [this, language = dictionary.Language] { ChooseLanguage(language); });
        FMenuLanguage->addAction(action);
    }
}

// Works the choice out from scratch on each call. The dictionary that DictionaryForLanguage picks
// for the interface language is the fallback, and the stored spell.language wins only when it is
// installed. E.g. with a stored "fr_FR" that is not installed, the fallback is used. Spelling is
// on only with a language, and when spell.enabled was never stored it is on just when a fallback
// exists.
TSpellChoice CurrentSpellChoice() {
    TSpellChoice choice;
    choice.Dictionaries = FindDictionaries();
    const std::vector<TDictionary>& found = choice.Dictionaries;
    const int preferred = DictionaryForLanguage(found, QString::fromStdString(ResolveLanguage(GetLanguage())));
    const QString fallback = preferred >= 0 ? found[static_cast<std::size_t>(preferred)].Language : QString();
    const QString chosen = QString::fromStdString(GetSetting(SpellLanguageSetting, fallback.toStdString()));
    const bool installed =
        std::any_of(found.begin(), found.end(), [&](const TDictionary& d) { return d.Language == chosen; });
    choice.Language = installed ? chosen : fallback;
    choice.Enabled = !choice.Language.isEmpty() && GetBoolSetting(SpellEnabledSetting, !fallback.isEmpty());
    return choice;
}

// Returns null when Language is empty or names no listed dictionary, e.g. when nothing is
// installed.
const TDictionary* TSpellChoice::Chosen() const {
    const auto it = std::find_if(Dictionaries.begin(), Dictionaries.end(),
                                 [&](const TDictionary& d) { return d.Language == Language; });
    return it == Dictionaries.end() ? nullptr : &*it;
}

void TSpelling::ApplySettings() {
    TSpellChoice choice = CurrentSpellChoice();
    FDictionaries = std::move(choice.Dictionaries);
    FLanguage = choice.Language;
    // With no language the action is greyed out; Load then finds no dictionary and unloads any
    // that is loaded.
    FActionSpelling->setEnabled(!FLanguage.isEmpty());
    FActionSpelling->setChecked(choice.Enabled);
    RebuildLanguageMenu();
    Load();
}

void TSpelling::Load() {
    const auto dictionary = std::find_if(FDictionaries.begin(), FDictionaries.end(),
                                         [&](const TDictionary& d) { return d.Language == FLanguage; });
    // Spelling is wanted only when it is switched on and FLanguage names a listed dictionary.
    // Otherwise both the loaded dictionary and any pending read are dropped.
    const bool wanted = FActionSpelling->isChecked() && dictionary != FDictionaries.end();
    if (!wanted) {
        FChecker.Unload();
        FLoading = {};
        FLoadPoll.stop();
    } else if (FChecker.Language() != FLanguage || !FChecker.IsLoaded()) {
        // Read on a worker: the window goes on meanwhile, without underlines until it is there.
        FChecker.Unload();
        FLoading = TSpellChecker::LoadInBackground(*dictionary);
        FLoadingLanguage = FLanguage;
        FLoadPoll.start();
        // Called at once, so a read that has already finished is taken without waiting for the
        // first tick.
        PollLoad();
    }
    // While a read is pending the checker is unloaded, so the underlines stay off until PollLoad
    // enables them. While the window is locked they stay off in any case.
    FHighlighter->SetEnabled(FChecker.IsLoaded() && !FLocked);
    FHighlighter->RecheckAll();
}

void TSpelling::PollLoad() {
    if (!FLoading.valid() || FLoading.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    FLoadPoll.stop();
    // Taking the future out leaves FLoading invalid, which IsSettled reads as no read pending.
    const TDictionaryLoad loaded = std::exchange(FLoading, {});
    // On failure the highlighter stays off, as Load left it.
    if (!FChecker.Use(loaded.get())) {
        // Said once per dictionary: the setting stays, so that the dictionary is tried again at the next start.
        if (FReported.insert(FLoadingLanguage).second)
            FReport(Tr("status.spelling.notloaded", {FLoadingLanguage.toStdString()}));
        return;
    }
    // FLocked is checked again because a lock may have come while the dictionary was being read.
    FHighlighter->SetEnabled(!FLocked);
    FHighlighter->RecheckAll();
}

bool TSpelling::IsSettled() const {
    return !FLoading.valid() && FHighlighter->IsIdle();
}

bool TSpelling::IsActive() const {
    return FHighlighter->IsEnabled();
}

void TSpelling::ToggleEnabled() {
    // A checkable action has already flipped when triggered fires, so this is the new state.
    const bool on = FActionSpelling->isChecked();
    try {
        SetBoolSetting(SpellEnabledSetting, on);
    } catch (const std::exception&) {
        // The setting is lost with a settings file that cannot be written; the choice holds for this run.
    }
    Load();
}

void TSpelling::ChooseLanguage(const QString& language) {
    FLanguage = language;
    try {
        SetSetting(SpellLanguageSetting, language.toStdString());
    } catch (const std::exception&) {
        // As above: this run keeps the choice.
    }
    Load();
}

bool TSpelling::Accepts(std::string_view word) const {
    const auto listed = [this](std::string_view candidate) {
        return FIgnored.Contains(candidate) || FSession.Model().HasNotebookWord(candidate);
    };
    // The case rule applies only to the ignored and notebook words; the dictionary gets the word
    // exactly as typed.
    return ContainsAnyCase(word, listed) || FChecker.IsCorrect(word);
}

bool TSpelling::StillThere(int start, int end, const TSecretString& word) const {
    // Bounds and length are checked first, so the range pointer below never reaches past the end
    // of the text. A byte length that differs from word's rules out a match at once.
    if (start < 0 || end <= start || end > static_cast<int>(SciCall(FEditor, Sci::SCI_GETLENGTH)) ||
        static_cast<std::size_t>(end - start) != word.Size())
        return false;
    // SCI_GETRANGEPOINTER points straight into the editor's bytes without copying; it is read at
    // once, before anything can change the text.
    const auto* text = reinterpret_cast<const char*>(FEditor.SendScintilla(
        Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), static_cast<long>(end - start)));
    return std::string_view(text, word.Size()) == word.View();
}

void TSpelling::FillContextMenu(QMenu& menu, int position) {
    if (!IsActive())
        return;
    // Only a click inside an underlined word adds anything; elsewhere the menu stays as the editor
    // built it.
    const auto range = FHighlighter->MisspelledWordAt(position);
    if (!range)
        return;
    const auto [start, end] = *range;
    // The word is copied out of the editor once and shared by the suggestion worker and each
    // command, which compare it with the text later.
    auto word = std::make_shared<const TSecretString>(std::string_view(
        reinterpret_cast<const char*>(FEditor.SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start),
                                                            static_cast<long>(end - start))),
        static_cast<std::size_t>(end - start)));
    // value(0) is null for an empty menu, and insertAction with a null action appends, so the
    // entries then go at the end.
    QAction* before = menu.actions().value(0);
    const auto add = [&](const QString& text, const char* name) {
        auto* action = new QAction(text, &menu);
        action->setObjectName(QString::fromLatin1(name));
        menu.insertAction(before, action);
        return action;
    };
    SpellSuggestions::AddToMenu(menu, before, word, FChecker.SuggesterForWorkers(),
                                [self = QPointer<TSpelling>(this), start, end, word](const QString& suggestion) {
                                    if (self)
                                        self->ReplaceWord(start, end, *word, suggestion);
                                });
    // The entries come out in this order: suggestions, separator, Add to Notebook, Ignore, and a
    // last separator only when the editor's own entries follow.
    menu.insertSeparator(before);
    // These two connections use this as context, so Qt drops them if this object goes first.
    connect(add(Tr("menu.spelling.addtonotebook"), "ActionSpellAddToNotebook"), &QAction::triggered, this,
            [this, start, end, word] { AddToNotebook(start, end, *word); });
    connect(add(Tr("menu.spelling.ignore"), "ActionSpellIgnore"), &QAction::triggered, this,
            [this, start, end, word] { IgnoreForSession(start, end, *word); });
    if (before != nullptr)
        menu.insertSeparator(before);
}

bool TSpelling::ReplaceWord(int start, int end, const TSecretString& word, const QString& replacement) {
    if (FEditor.isReadOnly() || !StillThere(start, end, word))
        return false;
    TSecretString text(replacement.toStdString());
    // One step for Undo.
    FEditor.beginUndoAction();
    SciCall(FEditor, Sci::SCI_SETTARGETRANGE, start, end);
    // Scintilla counts bytes, so the replacement goes in as UTF-8 with its byte length.
    FEditor.SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(text.Size()), text.Text().c_str());
    FEditor.endUndoAction();
    // The caret goes after the new text, e.g. "teh" at 10–13 replaced by "the" puts it at 13; a
    // longer word moves it further.
    SciCall(FEditor, Sci::SCI_GOTOPOS, start + static_cast<long>(text.Size()));
    return true;
}

bool TSpelling::AddToNotebook(int start, int end, const TSecretString& word) {
    // Nothing is added when the text has changed or the session refuses the word. Afterwards every
    // line is checked again, so other occurrences lose their underline too.
    if (!StillThere(start, end, word) || !FSession.AddNotebookWord(word.View()))
        return false;
    FHighlighter->RecheckAll();
    return true;
}

bool TSpelling::IgnoreForSession(int start, int end, const TSecretString& word) {
    // Ignored words live only in FIgnored, which Lock clears.
    if (!StillThere(start, end, word) || !FIgnored.Add(word.View()))
        return false;
    FHighlighter->RecheckAll();
    return true;
}

void TSpelling::Lock() {
    // The checker stays loaded, so Unlock shows the underlines again through Load without reading
    // the dictionary anew.
    FLocked = true;
    FIgnored.Clear();
    FHighlighter->SetEnabled(false);
}

void TSpelling::Unlock() {
    FLocked = false;
    Load();
}

void TSpelling::DocumentChanged() {
    // Only a recheck: the checker and the ignored words stay as they are.
    FHighlighter->RecheckAll();
}
