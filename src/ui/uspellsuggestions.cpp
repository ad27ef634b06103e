/*
 * Fills a context menu's suggestion lines without keeping it waiting. AddToMenu puts in a disabled
 * placeholder, starts the lookup on the global thread pool and connects a watcher whose finished
 * signal runs ShowSuggestions on the GUI thread. ShowSuggestions inserts the results where the
 * placeholder stands and deletes it. The worker reports through a QPromise whose future the
 * watcher follows; a suggester set by Override replaces the one each call is given.
 */
#include "ui/uspellsuggestions.h"

#include "ui/utr.h"

#include <QAction>
#include <QFutureWatcher>
#include <QMenu>
#include <QPromise>
#include <QThreadPool>

namespace {

// A function-local static, so the override exists before its first use; an empty function means no
// override is set.
TSpellChecker::TSuggest& Overridden() {
    static TSpellChecker::TSuggest suggest;
    return suggest;
}

void ShowSuggestions(QMenu& menu, QAction* placeholder, const QStringList& suggestions,
                     const std::function<void(const QString&)>& chosen) {
    for (const QString& suggestion : suggestions) {
        auto* action = new QAction(suggestion, &menu);
        action->setObjectName(QStringLiteral("ActionSpellSuggestion"));
        QFont font = action->font();
        font.setBold(true);
        action->setFont(font);
        // The connection has the menu as its context, so it ends with the menu.
        QObject::connect(action, &QAction::triggered, &menu, [chosen, suggestion] { chosen(suggestion); });
        menu.insertAction(placeholder, action);
    }
    if (suggestions.isEmpty()) {
        auto* none = new QAction(Tr("menu.spelling.nosuggestions"), &menu);
        none->setObjectName(QStringLiteral("ActionSpellNoSuggestions"));
        none->setEnabled(false);
        menu.insertAction(placeholder, none);
    }
    // The placeholder is deleted only after the new lines are in, since they were inserted before
    // it.
    delete placeholder;
}

} // namespace

void SpellSuggestions::AddToMenu(QMenu& menu, QAction* before, std::shared_ptr<const TSecretString> word,
                                 TSpellChecker::TSuggest suggest, std::function<void(const QString&)> chosen) {
    auto* placeholder = new QAction(Tr("menu.spelling.looking"), &menu);
    placeholder->setObjectName(QStringLiteral("ActionSpellLooking"));
    placeholder->setEnabled(false);
    menu.insertAction(before, placeholder);

    if (Overridden())
        suggest = Overridden();
    // Shared with the worker: a std::function must be copyable, a promise is not.
    auto promise = std::make_shared<QPromise<QStringList>>();
    // A child of the menu: a menu closed and freed first takes it along, and nothing is shown anywhere.
    auto* watcher = new QFutureWatcher<QStringList>(&menu);
    QObject::connect(watcher, &QFutureWatcher<QStringList>::finished, &menu,
                     [&menu, watcher, placeholder, chosen = std::move(chosen)] {
                         // resultCount guards against a future that finished without a result; the
                         // list is then empty and the no-suggestions line shows.
                         const QStringList suggestions =
                             watcher->future().resultCount() > 0 ? watcher->future().result() : QStringList();
                         ShowSuggestions(menu, placeholder, suggestions, chosen);
                         watcher->deleteLater();
                     });
    watcher->setFuture(promise->future());
    // The promise is started before the worker runs; addResult and finish then complete the future
    // that the watcher follows.
    promise->start();
    QThreadPool::globalInstance()->start([promise, word = std::move(word), suggest = std::move(suggest)] {
        QStringList suggestions;
        try {
            // kMax is passed to the suggester to cap the list.
            suggestions = suggest(word->View(), kMax);
        } catch (const std::exception&) {
            // No suggestions then: the menu says so.
        }
        promise->addResult(suggestions);
        promise->finish();
    });
}

void SpellSuggestions::Override(TSpellChecker::TSuggest suggest) {
    Overridden() = std::move(suggest);
}
