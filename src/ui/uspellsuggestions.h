// The suggestions at the top of a context menu for a misspelled word. Hunspell may take half a second over a long
// compound word: the menu opens at once with a line saying that suggestions are being looked for, a worker looks
// them up, and they take that line's place when they are there, while the menu is open. A menu closed before
// gets nothing; the worker's copy of the word is wiped when it is done.
#pragma once

#include "crypto/usecrets.h"
#include "spell/uspellchecker.h"

#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace SpellSuggestions {

// Suggestions as many as a menu shows.
inline constexpr int kMax = 7;

// Puts the suggestions for word before the action before (at the end for none), bold, each calling chosen with
// itself; suggest runs on a worker thread.
void AddToMenu(QMenu& menu, QAction* before, std::shared_ptr<const TSecretString> word, TSpellChecker::TSuggest suggest,
               std::function<void(const QString&)> chosen);

// Every menu from now on asks suggest instead of the suggester it is given; an empty one ends that. For tests,
// which bring a slow one.
void Override(TSpellChecker::TSuggest suggest);

} // namespace SpellSuggestions
