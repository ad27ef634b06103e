// The main window's start-up, layout, tree–editor synchronisation and node commands, driven on the real window
// with scripted dialogs.
#include "mainwindowfixture.h"

#include "editor/usourceeditor.h"
#include "test_tools_support.h"
#include "ui/uencryptiondialog.h"
#include "ui/uimages.h"
#include "ui/usearchform.h"
#include "windowparts.h"

#include <QClipboard>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTest>
#include <QToolBar>
#include <QToolTip>

#include <map>
#include <optional>

namespace {

// Lists actions by object name, with "|" for each separator so that separator positions are
// compared too. Entries that open a submenu carry no object name and show as "".
QStringList ObjectNames(const QList<QAction*>& actions) {
    QStringList names;
    for (const QAction* action : actions)
        names << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
    return names;
}

// This is the title expected for a window with no file: the catalogue's untitled text, then " - "
// and the product name.
QString Untitled() {
    return Text("window.title.untitled") + QStringLiteral(" - KV-Lockleaf");
}

} // namespace

// ---- start-up and layout ----------------------------------------------------------------------------------

TEST_F(MainWindowTest, StartsWithTheDefaultEntrySelectedAndUnmodified) {
    // A fresh window holds one top-level entry, the catalogue's default. It is selected and shown
    // with the leaf image because it has no children.
    TMainForm& w = Open();
    ASSERT_EQ(TopLevelCount(Named<TEntryTreeWidget>(w, "FTreeView")), 1);
    const QModelIndex item = TopLevel(Named<TEntryTreeWidget>(w, "FTreeView"), 0);
    EXPECT_EQ(item.data().toString(), Text("tree.defaultnode"));
    EXPECT_TRUE(IsSelected(item));
    EXPECT_EQ(ImageIndexOf(item), ImgLeaf);
    ASSERT_EQ(Root()->ChildCount(), 1);
    EXPECT_EQ(w.CurrentNode(), Root()->GetChild(0));
    // The editor shows that entry's Content, and the default entry is not empty.
    EXPECT_EQ(Named<TSourceEditor>(w, "FEditor")->text().toStdString(), Root()->GetChild(0)->Content);
    EXPECT_FALSE(Named<TSourceEditor>(w, "FEditor")->text().isEmpty());
    EXPECT_TRUE(Named<TSourceEditor>(w, "FEditor")->isEnabled());
    EXPECT_FALSE(w.IsModified());
    EXPECT_EQ(w.windowTitle(), Untitled());
    EXPECT_TRUE(w.FileName().isEmpty());
    // The window size is checked before show. The splitter sizes are checked only once the window
    // is exposed, and then the tree gets 320 pixels.
    EXPECT_EQ(w.size(), QSize(1100, 850));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(Named<QSplitter>(w, "FSplitter")->sizes().constFirst(), 320);
}

// Even after the window is activated, the editor does not hold the focus at start-up.
TEST_F(MainWindowTest, StartUpDoesNotMoveTheFocusToTheEditor) {
    TMainForm& w = Open();
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_FALSE(Named<TSourceEditor>(w, "FEditor")->hasFocus());
}

// A name that cannot become the document's file (its folder is missing) is ignored; a free name in a folder
// that exists is kept for the first save (test_main_documents).
TEST_F(MainWindowTest, ArgumentNamingNoFileIsIgnoredWithoutQuestions) {
    TMainForm& w = Open({PathOf(QStringLiteral("missing/missing.lockleaf"))});
    // No question is asked, no file name is taken, and the window keeps its default single entry.
    EXPECT_TRUE(Script.Asked.empty());
    EXPECT_TRUE(w.FileName().isEmpty());
    EXPECT_EQ(TopLevelCount(Named<TEntryTreeWidget>(w, "FTreeView")), 1);
}

// The toolbar's order, separators included, is compared as a whole.
TEST_F(MainWindowTest, ToolbarMenusAndPopupHoldTheCommandsInOrder) {
    TMainForm& w = Open();
    EXPECT_EQ(ObjectNames(Named<QToolBar>(w, "FToolBar")->actions()), QStringList({"ActionNew",
                                                                                   "ActionOpen",
                                                                                   "ActionSave",
                                                                                   "|",
                                                                                   "ActionAddSibling",
                                                                                   "ActionNewSibling",
                                                                                   "ActionAddChild",
                                                                                   "ActionDelete",
                                                                                   "|",
                                                                                   "ActionMoveUp",
                                                                                   "ActionMoveDown",
                                                                                   "|",
                                                                                   "ActionSearch",
                                                                                   "|",
                                                                                   "ActionTextEncryption",
                                                                                   "|",
                                                                                   "ActionCut",
                                                                                   "ActionCopy",
                                                                                   "ActionPaste",
                                                                                   "|",
                                                                                   "ActionAbout"}));
    // The menu bar holds six unnamed submenu entries, and their menus are then matched by index.
    EXPECT_EQ(ObjectNames(w.menuBar()->actions()), QStringList({"", "", "", "", "", ""}));
    EXPECT_EQ(w.menuBar()->actions().at(0)->menu(), Named<QMenu>(w, "MenuFile"));
    // The View menu comes between Node and Tools.
    EXPECT_EQ(w.menuBar()->actions().at(2)->menu(), Named<QMenu>(w, "MenuNode"));
    EXPECT_EQ(w.menuBar()->actions().at(3)->menu(), Named<QMenu>(w, "MenuView"));
    EXPECT_EQ(w.menuBar()->actions().at(4)->menu(), Named<QMenu>(w, "MenuTools"));
    EXPECT_EQ(w.menuBar()->actions().at(5)->menu(), Named<QMenu>(w, "MenuHelp"));
    EXPECT_EQ(ObjectNames(Named<QMenu>(w, "MenuFile")->actions()),
              QStringList({"ActionNew", "ActionOpen", "ActionSave", "ActionSaveAs", "ActionRevert", "|", "ActionImport",
                           "ActionExport", "ActionPrint", "|", "", "|", "ActionLock", "|", "ActionExit"}));
    // In File, the unnamed entry at index 10 is the recent-files submenu.
    EXPECT_EQ(Named<QMenu>(w, "MenuFile")->actions().at(10)->menu(), Named<QMenu>(w, "MenuFileRecent"));
    EXPECT_EQ(ObjectNames(Named<QMenu>(w, "MenuEdit")->actions()),
              QStringList({"ActionUndo", "ActionRedo", "|", "ActionCut", "ActionCopy", "ActionPaste", "ActionSelectAll",
                           "|", "ActionFindInEntry", "ActionReplace", "ActionFindNext", "ActionFindPrevious"}));
    EXPECT_EQ(ObjectNames(Named<QMenu>(w, "MenuView")->actions()),
              QStringList({"ActionPreview", "|", "ActionWordWrap", "ActionLineNumbers", "|", "ActionZoomIn",
                           "ActionZoomOut", "ActionZoomReset", "|", "ActionSpelling", ""}));
    // Index 10 of View is the spelling-language submenu.
    EXPECT_EQ(Named<QMenu>(w, "MenuView")->actions().at(10)->menu(), Named<QMenu>(w, "MenuSpellingLanguage"));
    EXPECT_EQ(ObjectNames(Named<QMenu>(w, "MenuNode")->actions()),
              QStringList({"ActionAddSibling", "ActionNewSibling", "ActionAddChild", "ActionRename", "ActionDelete",
                           "ActionMoveUp", "ActionMoveDown", "|", "ActionMoveLeft", "ActionMoveRight", "|",
                           "ActionAttachFile"}));
    EXPECT_EQ(ObjectNames(Named<QMenu>(w, "MenuTools")->actions()),
              QStringList({"ActionSetPassword", "|", "ActionPasswordGen", "ActionSearch", "ActionSettings",
                           "ActionTextEncryption"}));
    EXPECT_EQ(ObjectNames(Named<QMenu>(w, "MenuHelp")->actions()),
              QStringList({"ActionCheckUpdates", "|", "ActionAbout"}));
    // The tree's popup holds node commands only, in their own grouping.
    EXPECT_EQ(ObjectNames(Named<QMenu>(w, "TreePopupMenu")->actions()),
              QStringList({"ActionAddSibling", "ActionNewSibling", "ActionAddChild", "|", "ActionRename",
                           "ActionDelete", "|", "ActionMoveUp", "ActionMoveDown", "|", "ActionAttachFile"}));
}

TEST_F(MainWindowTest, CatalogueTextsAndShortcutsAreApplied) {
    TMainForm& w = Open();
    EXPECT_EQ(Named<QMenu>(w, "MenuFile")->title(), Text("menu.file"));
    EXPECT_EQ(Named<QMenu>(w, "MenuHelp")->title(), Text("menu.help"));
    EXPECT_EQ(Named<QMenu>(w, "MenuFileRecent")->title(), Text("menu.file.recent"));
    EXPECT_EQ(Named<QAction>(w, "ActionNew")->text(), Text("menu.file.new"));
    EXPECT_EQ(Named<QAction>(w, "ActionNew")->toolTip(), Text("tooltip.new"));
    // Set Password uses its menu text as its status tip.
    EXPECT_EQ(Named<QAction>(w, "ActionSetPassword")->statusTip(), Text("menu.encryption.setpassword"));
    // The product name stands for {0} in both texts of About.
    EXPECT_EQ(Named<QAction>(w, "ActionAbout")->text().toStdString(), TranslateFmt("menu.help.about", {"KV-Lockleaf"}));
    EXPECT_TRUE(Named<QAction>(w, "ActionAbout")->text().contains(QStringLiteral("KV-Lockleaf")));
    EXPECT_TRUE(Named<QAction>(w, "ActionAbout")->toolTip().contains(QStringLiteral("KV-Lockleaf")));
    // Search has a caption but an empty status tip.
    EXPECT_TRUE(Named<QAction>(w, "ActionSearch")->statusTip().isEmpty());

    // An empty string gives an empty QKeySequence, so Exit and Rename must have no shortcut at
    // all.
    const std::pair<QAction*, const char*> shortcuts[] = {
        {Named<QAction>(w, "ActionNew"), "Ctrl+N"},     {Named<QAction>(w, "ActionOpen"), "Ctrl+O"},
        {Named<QAction>(w, "ActionSave"), "Ctrl+S"},    {Named<QAction>(w, "ActionSaveAs"), "Ctrl+Shift+S"},
        {Named<QAction>(w, "ActionMoveUp"), "Ctrl+Up"}, {Named<QAction>(w, "ActionMoveDown"), "Ctrl+Down"},
        {Named<QAction>(w, "ActionCut"), "Ctrl+X"},     {Named<QAction>(w, "ActionCopy"), "Ctrl+C"},
        {Named<QAction>(w, "ActionPaste"), "Ctrl+V"},   {Named<QAction>(w, "ActionSearch"), "Ctrl+F"},
        {Named<QAction>(w, "ActionExit"), ""},          {Named<QAction>(w, "ActionRename"), ""}};
    // The action's object name goes into each failure message, so a mismatch names the action.
    for (const auto& [action, keys] : shortcuts)
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(keys))) << action->objectName().toStdString();
}

// Each row pairs an action with its caption, its status tip and its image index. An empty hint
// means no status tip, and -1 means no icon.
TEST_F(MainWindowTest, EveryActionHasTheCaptionHintAndImageOfItsRow) {
    TMainForm& w = Open();
    struct Row {
        QAction* Action;
        QString Caption;
        QString Hint;
        int Image;
    };
    // About's caption and hint are formatted with the product name as their first argument.
    const QString about = QString::fromStdString(TranslateFmt("menu.help.about", {"KV-Lockleaf"}));
    const QString aboutHint = QString::fromStdString(TranslateFmt("tooltip.about", {"KV-Lockleaf"}));
    const Row rows[] = {
        {Named<QAction>(w, "ActionNew"), Text("menu.file.new"), Text("tooltip.new"), ImgNew},
        {Named<QAction>(w, "ActionOpen"), Text("menu.file.open"), Text("tooltip.open"), ImgOpen},
        {Named<QAction>(w, "ActionSave"), Text("menu.file.save"), Text("tooltip.save"), ImgSave},
        {Named<QAction>(w, "ActionSaveAs"), Text("menu.file.saveas"), {}, -1},
        {Named<QAction>(w, "ActionExit"), Text("menu.file.exit"), {}, ImgExit},
        {Named<QAction>(w, "ActionAbout"), about, aboutHint, ImgAbout},
        {Named<QAction>(w, "ActionCheckUpdates"), Text("menu.help.checkupdates"), {}, -1},
        {Named<QAction>(w, "ActionAddSibling"), Text("popup.newmainnode"), Text("tooltip.newmainnode"), ImgAddSibling},
        {Named<QAction>(w, "ActionNewSibling"), Text("popup.newsibling"), Text("tooltip.newsibling"), ImgNewSibling},
        {Named<QAction>(w, "ActionAddChild"), Text("popup.newchild"), Text("tooltip.newchild"), ImgAddChild},
        {Named<QAction>(w, "ActionRename"), Text("popup.editnode"), Text("tooltip.editnode"), -1},
        {Named<QAction>(w, "ActionDelete"), Text("popup.deletenode"), Text("tooltip.deletenode"), ImgDelete},
        {Named<QAction>(w, "ActionMoveUp"), Text("menu.edit.moveup"), Text("tooltip.moveup"), ImgMoveUp},
        {Named<QAction>(w, "ActionMoveDown"), Text("menu.edit.movedown"), Text("tooltip.movedown"), ImgMoveDown},
        {Named<QAction>(w, "ActionCut"), Text("menu.edit.cut"), Text("tooltip.cut"), ImgCut},
        {Named<QAction>(w, "ActionCopy"), Text("menu.edit.copy"), Text("tooltip.copy"), ImgCopy},
        {Named<QAction>(w, "ActionPaste"), Text("menu.edit.paste"), Text("tooltip.paste"), ImgPaste},
        {Named<QAction>(w, "ActionPasswordGen"), Text("menu.encryption.passwordgen"), {}, -1},
        {Named<QAction>(w, "ActionSearch"), Text("menu.tools.search"), {}, ImgSearch},
        {Named<QAction>(w, "ActionSettings"), Text("menu.edit.settings"), {}, -1},
        {Named<QAction>(w, "ActionSetPassword"), Text("menu.encryption.setpassword"),
         Text("menu.encryption.setpassword"), -1},
        {Named<QAction>(w, "ActionTextEncryption"), Text("menu.encryption.textencryption"),
         Text("menu.encryption.textencryption"), ImgTextEncryption},
    };
    for (const Row& row : rows) {
        const std::string name = row.Action->objectName().toStdString();
        EXPECT_EQ(row.Action->text(), row.Caption) << name;
        EXPECT_EQ(row.Action->statusTip(), row.Hint) << name;
        // Icons are compared by cacheKey, which is equal only when both QIcon values share the
        // same data. The action must therefore carry the very icon ToolImage returns for that
        // index, not one that merely looks the same.
        if (row.Image < 0)
            EXPECT_TRUE(row.Action->icon().isNull()) << name;
        else
            EXPECT_EQ(row.Action->icon().cacheKey(), ToolImage(row.Image).cacheKey()) << name;
    }
    // The menu titles, the recent-files submenu included, come from the catalogue.
    const std::pair<QMenu*, const char*> menus[] = {
        {Named<QMenu>(w, "MenuFile"), "menu.file"}, {Named<QMenu>(w, "MenuEdit"), "menu.edit"},
        {Named<QMenu>(w, "MenuNode"), "menu.node"}, {Named<QMenu>(w, "MenuTools"), "menu.tools"},
        {Named<QMenu>(w, "MenuHelp"), "menu.help"}, {Named<QMenu>(w, "MenuFileRecent"), "menu.file.recent"}};
    for (const auto& [menu, key] : menus)
        EXPECT_EQ(menu->title(), Text(key)) << key;
}

// Tooltips are read by sending the tool button the tooltip help event that hovering would send.
// The window must be exposed so that the button has a place on screen for mapToGlobal.
TEST_F(MainWindowTest, ToolbarButtonsWithoutHintShowNoTooltip) {
    TMainForm& w = Open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Hides any earlier tooltip and asks the button for its tooltip at a point inside it. It
    // returns the shown text, or an empty string when nothing appeared.
    const auto tooltipOf = [&](QAction* action) {
        QToolTip::hideText();
        QWidget* button = Named<QToolBar>(w, "FToolBar")->widgetForAction(action);
        QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(button, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // Search first: a tooltip, once shown, stays visible for a moment after hiding it.
    EXPECT_EQ(tooltipOf(Named<QAction>(w, "ActionSearch")), QString());
    // New has a hint, so its button shows that hint as its tooltip.
    EXPECT_EQ(tooltipOf(Named<QAction>(w, "ActionNew")), Text("tooltip.new"));
    // Hides the tooltip so it does not linger into later tests.
    QToolTip::hideText();
}

// Every index below ImageCount must give an icon that draws at 16 pixels and comes out exactly 32
// by 32 at 32. ImageCount itself is one past the end and gives a null icon.
TEST_F(MainWindowTest, EveryImageOfTheListIsCompiledIn) {
    for (int index = 0; index < ImageCount; ++index) {
        const QIcon icon = ToolImage(index);
        EXPECT_FALSE(icon.pixmap(16, 16).isNull()) << index;
        EXPECT_EQ(icon.pixmap(32, 32).size(), QSize(32, 32)) << index;
    }
    EXPECT_TRUE(ToolImage(ImageCount).isNull());
}

// ---- title and modified mark ------------------------------------------------------------------------------

TEST_F(MainWindowTest, TypingMarksModifiedOnceAndStoresTheTextAtOnce) {
    // Setting Content and selecting the entry again shows the text without marking the window
    // modified.
    TMainForm& w = Open();
    TEntryTreeNode* welcome = w.CurrentNode();
    welcome->Content = "x";
    w.SelectEntry(welcome, false);
    EXPECT_FALSE(w.IsModified()) << "showing an entry is no edit";
    EXPECT_EQ(w.windowTitle(), Untitled());

    // The caret sits after the "x", so typing "ab" makes the stored text "xab" at once, with no
    // save or focus change in between.
    Named<TSourceEditor>(w, "FEditor")->setCursorPosition(0, 1);
    QTest::keyClicks(Named<TSourceEditor>(w, "FEditor"), QStringLiteral("ab"));
    EXPECT_TRUE(w.IsModified());
    EXPECT_EQ(welcome->Content, "xab");
    EXPECT_EQ(w.windowTitle(), Untitled() + QStringLiteral(" *"));
    // A second edit leaves the title with a single " *".
    QTest::keyClicks(Named<TSourceEditor>(w, "FEditor"), QStringLiteral("c"));
    EXPECT_EQ(w.windowTitle(), Untitled() + QStringLiteral(" *"));
}

// Each entry keeps its own text. The second entry is added through the command, then both texts
// are set and the first entry is shown.
TEST_F(MainWindowTest, SelectingAnotherEntryShowsItsTextAndTypedTextStays) {
    TMainForm& w = Open();
    TEntryTreeNode* first = w.CurrentNode();
    TEntryTreeNode* second = AddWith(Named<QAction>(w, "ActionAddSibling"), QStringLiteral("Second"));
    second->Content = "second text";
    first->Content = "first text";
    w.SelectEntry(first, false);
    EXPECT_EQ(Named<TSourceEditor>(w, "FEditor")->text(), QStringLiteral("first text"));

    // Typing into the first entry goes into the model; selecting away and back shows it.
    Named<TSourceEditor>(w, "FEditor")->setCursorPosition(0, 0);
    QTest::keyClicks(Named<TSourceEditor>(w, "FEditor"), QStringLiteral(">"));
    EXPECT_EQ(first->Content, ">first text");
    // The tree's current index is changed as a click would change it, not through SelectEntry, so
    // the view's own selection path has to load the editor.
    Named<TEntryTreeWidget>(w, "FTreeView")->setCurrentIndex(ItemOf(second));
    EXPECT_EQ(w.CurrentNode(), second);
    EXPECT_EQ(Named<TSourceEditor>(w, "FEditor")->text(), QStringLiteral("second text"));
    Named<TEntryTreeWidget>(w, "FTreeView")->setCurrentIndex(ItemOf(first));
    EXPECT_EQ(Named<TSourceEditor>(w, "FEditor")->text(), QStringLiteral(">first text"));
    // The edit made in the first entry leaves the second entry's text untouched.
    EXPECT_EQ(second->Content, "second text");
}

// The letter after "&" in a menu text, lowered; nothing when it has none ("&&" is a plain "&").
std::optional<QChar> Accelerator(const QString& text) {
    // Looks for a '&' that has a character after it; a '&' at the very end is never examined,
    // since the loop stops one short. "&&" is skipped as a pair. "&&&x" skips positions 0 and 1
    // and returns 'x' from position 3, while "Save && Quit" returns nothing.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return std::nullopt;
}

// The entries of one menu (or the menu bar) that share their letter, as "letter: text, text; ...".
std::string Clashes(const QList<QAction*>& actions) {
    // Groups the texts of non-separator actions by their lowered accelerator letter, leaving out
    // actions without one. std::map keeps the letters ordered, so the message is stable. "&Open"
    // and "&Options" give "o: &Open, &Options", and an empty result means no clashes.
    std::map<QChar, QStringList> byLetter;
    for (const QAction* action : actions)
        if (!action->isSeparator())
            if (const std::optional<QChar> letter = Accelerator(action->text()))
                byLetter[*letter] << action->text();
    QStringList clashes;
    for (const auto& [letter, texts] : byLetter)
        if (texts.size() > 1)
            clashes << QString(letter) + QStringLiteral(": ") + texts.join(QStringLiteral(", "));
    return clashes.join(QStringLiteral("; ")).toStdString();
}

// In every language, each menu of the main window and of the text encryption window (and each menu bar) gives
// each of its entries a letter of its own, so that Alt and the letter reach one entry.
TEST_F(MainWindowTest, EveryMenuHasUniqueAcceleratorsInEveryLanguage) {
    // For each language, a main window is opened and a text encryption window is built beside it.
    // Every message names the language and the window class.
    for (const char* language : {"en", "de"}) {
        SetLanguage(language);
        TMainForm& w = Open();
        TEncryptionForm encryption;
        for (QMainWindow* window : {static_cast<QMainWindow*>(&w), static_cast<QMainWindow*>(&encryption)}) {
            const std::string where = std::string(language) + " " + window->metaObject()->className();
            EXPECT_EQ(Clashes(window->menuBar()->actions()), "") << where << " menu bar";
            const QList<QMenu*> menus = window->findChildren<QMenu*>();
            // At least three menus are required so the loop cannot pass by finding none.
            // findChildren also returns nested submenus, so those are checked too.
            EXPECT_GE(menus.size(), 3) << where;
            for (const QMenu* menu : menus)
                EXPECT_EQ(Clashes(menu->actions()), "")
                    << where << " " << menu->objectName().toStdString() << " " << menu->title().toStdString();
        }
    }
}

// ---- node commands ----------------------------------------------------------------------------------------

TEST_F(MainWindowTest, AddSiblingAppendsTopLevelAndSelectsIt) {
    // The child is added under the default entry and becomes selected, so Add Sibling then runs
    // with a nested entry selected.
    TMainForm& w = Open();
    TEntryTreeNode* welcome = w.CurrentNode();
    TEntryTreeNode* child = AddWith(Named<QAction>(w, "ActionAddChild"), QStringLiteral("Child"));
    ASSERT_EQ(child->Parent, welcome);
    // Whatever is selected, Add Sibling appends at the top level.
    TEntryTreeNode* added = AddWith(Named<QAction>(w, "ActionAddSibling"), QStringLiteral("Added"));
    // The new entry is appended at the top level as index 1. It is empty, selected and editable,
    // and the window counts as modified.
    EXPECT_EQ(added->Parent, Root());
    EXPECT_EQ(Root()->IndexOfChild(added), 1);
    EXPECT_EQ(added->Title, "Added");
    EXPECT_TRUE(added->Content.empty());
    EXPECT_TRUE(IsSelected(ItemOf(added)));
    EXPECT_TRUE(Named<TSourceEditor>(w, "FEditor")->isEnabled());
    EXPECT_TRUE(Named<TSourceEditor>(w, "FEditor")->text().isEmpty());
    EXPECT_TRUE(w.IsModified());
}

// A and B sit at the top level. With A selected, New Sibling puts C after B at index 2, not right
// after A.
TEST_F(MainWindowTest, NewSiblingAppendsToTheParentsEndNotAfterTheCurrentEntry) {
    TMainForm& w = Open();
    TEntryTreeNode* a = w.CurrentNode();
    AddWith(Named<QAction>(w, "ActionAddSibling"), QStringLiteral("B"));
    w.SelectEntry(a, false);
    TEntryTreeNode* c = AddWith(Named<QAction>(w, "ActionNewSibling"), QStringLiteral("C"));
    EXPECT_EQ(Root()->IndexOfChild(c), 2);

    // A gets the children A1 and A2. With A1 selected, the new sibling A3 goes to the end of A's
    // children at index 2 and becomes the current entry.
    w.SelectEntry(a, false);
    TEntryTreeNode* a1 = AddWith(Named<QAction>(w, "ActionAddChild"), QStringLiteral("A1"));
    w.SelectEntry(a, false);
    AddWith(Named<QAction>(w, "ActionAddChild"), QStringLiteral("A2"));
    w.SelectEntry(a1, false);
    TEntryTreeNode* a3 = AddWith(Named<QAction>(w, "ActionNewSibling"), QStringLiteral("A3"));
    EXPECT_EQ(a3->Parent, a);
    EXPECT_EQ(a->IndexOfChild(a3), 2);
    EXPECT_EQ(w.CurrentNode(), a3);
}

// Two renames run first: an empty answer and a cancelled one each leave an entry selected.
TEST_F(MainWindowTest, NewSiblingWithoutSelectionWarnsAndChangesNothing) {
    TMainForm& w = Open();
    Script.InputAnswers.push_back({true, QStringLiteral("")});
    Named<QAction>(w, "ActionRename")->trigger(); // an empty answer renames nothing and leaves the selection
    ASSERT_NE(w.CurrentNode(), nullptr);
    Script.InputAnswers.push_back({false, {}});
    Named<QAction>(w, "ActionRename")->trigger(); // cancelled: the old title stays, and so does the selection
    ASSERT_NE(w.CurrentNode(), nullptr);
    // Clearing the tree's selection leaves no current entry.
    Named<TEntryTreeWidget>(w, "FTreeView")->clearSelection();
    ASSERT_EQ(w.CurrentNode(), nullptr);

    // The warning's answer is queued before the command runs. The message must be a warning with
    // an empty title and the no-selection text, and no entry is added.
    Script.MessageAnswers.push_back(TMsgAnswer::Ok);
    Named<QAction>(w, "ActionNewSibling")->trigger();
    ASSERT_EQ(Script.Messages.size(), 1u);
    EXPECT_EQ(Script.Messages[0].Kind, TMsgKind::Warning);
    EXPECT_TRUE(Script.Messages[0].Title.isEmpty());
    EXPECT_EQ(Script.Messages[0].Text, Text("dialog.noselection.message"));
    EXPECT_EQ(Root()->ChildCount(), 1);
}

// Each add command is tried with a cancelled answer and then with an empty title. Neither adds
// anything, marks the window or moves the selection.
TEST_F(MainWindowTest, CancelledOrEmptyTitleAddsNothing) {
    TMainForm& w = Open();
    for (QAction* action : {Named<QAction>(w, "ActionAddSibling"), Named<QAction>(w, "ActionNewSibling"),
                            Named<QAction>(w, "ActionAddChild")}) {
        Script.InputAnswers.push_back({false, QStringLiteral("ignored")});
        action->trigger();
        Script.InputAnswers.push_back({true, QString()});
        action->trigger();
    }
    EXPECT_EQ(Root()->ChildCount(), 1);
    EXPECT_EQ(Root()->GetChild(0)->ChildCount(), 0);
    EXPECT_FALSE(w.IsModified());
    EXPECT_EQ(w.CurrentNode(), Root()->GetChild(0));
}

// The default entry gets a child and then a top-level sibling. The default entry is collapsed
// before its child is selected and renamed.
TEST_F(MainWindowTest, RenameKeepsTheEntrySelectedAndTheTreeItsShape) {
    TMainForm& w = Open();
    TEntryTreeNode* entry = w.CurrentNode();
    TEntryTreeNode* child = AddWith(Named<QAction>(w, "ActionAddChild"), QStringLiteral("Child"));
    AddWith(Named<QAction>(w, "ActionAddSibling"), QStringLiteral("Second"));
    Tree()->setExpanded(ItemOf(entry), false);
    w.SelectEntry(child, false);
    // Keeps the editor's text from before the rename, to show that renaming neither reloads nor
    // changes it.
    const QString text = Named<TSourceEditor>(w, "FEditor")->text();
    Script.InputAnswers.push_back({true, QStringLiteral("Renamed")});
    Named<QAction>(w, "ActionRename")->trigger();
    EXPECT_EQ(child->Title, "Renamed");
    // The tree item carries the new title as well as the node.
    EXPECT_EQ(ItemOf(child).data().toString(), QStringLiteral("Renamed"));
    EXPECT_EQ(w.CurrentNode(), child);
    EXPECT_TRUE(Named<TSourceEditor>(w, "FEditor")->isEnabled());
    EXPECT_EQ(Named<TSourceEditor>(w, "FEditor")->text(), text);
    EXPECT_TRUE(Tree()->isExpanded(ItemOf(entry))) << "the branch that holds the renamed entry stays open";
    EXPECT_TRUE(w.IsModified());

    // Nothing selected: Rename and Delete do nothing, without asking.
    Named<TEntryTreeWidget>(w, "FTreeView")->clearSelection();
    // Clearing Script.Asked first means any question raised by the two commands would show up.
    Script.Asked.clear();
    Named<QAction>(w, "ActionRename")->trigger();
    Named<QAction>(w, "ActionDelete")->trigger();
    EXPECT_TRUE(Script.Asked.empty());
}

// A cancelled rename keeps the title, the selection and the editor, yet the window counts as
// modified. Cancelled adds, by contrast, leave it unmodified.
TEST_F(MainWindowTest, CancelledRenameKeepsTheTitleAndTheSelectionButMarksTheDocument) {
    TMainForm& w = Open();
    TEntryTreeNode* entry = w.CurrentNode();
    const std::string title = entry->Title;
    Script.InputAnswers.push_back({false, QStringLiteral("not taken")});
    Named<QAction>(w, "ActionRename")->trigger();
    EXPECT_EQ(entry->Title, title);
    EXPECT_TRUE(w.IsModified());
    EXPECT_EQ(w.CurrentNode(), entry);
    EXPECT_TRUE(Named<TSourceEditor>(w, "FEditor")->isEnabled());
}

// The default entry gets a child and is then selected again, so Delete targets the parent together
// with its subtree.
TEST_F(MainWindowTest, DeleteAsksAndRemovesTheSubtree) {
    TMainForm& w = Open();
    TEntryTreeNode* welcome = w.CurrentNode();
    AddWith(Named<QAction>(w, "ActionAddChild"), QStringLiteral("Child"));
    w.SelectEntry(welcome, false);

    // A No answer removes nothing and keeps the selection. The question is a yes/no confirmation
    // whose text names the entry's title.
    Script.MessageAnswers.push_back(TMsgAnswer::No);
    Named<QAction>(w, "ActionDelete")->trigger();
    EXPECT_EQ(Root()->ChildCount(), 1);
    EXPECT_EQ(w.CurrentNode(), welcome);
    ASSERT_EQ(Script.Messages.size(), 1u);
    EXPECT_EQ(Script.Messages[0].Kind, TMsgKind::Confirmation);
    EXPECT_EQ(Script.Messages[0].Buttons, TMsgButtons::YesNo);
    EXPECT_EQ(Script.Messages[0].Text,
              QString::fromStdString(TranslateFmt("dialog.deletenode.named", {welcome->Title})))
        << "the question names the entry";

    // With Yes, the entry goes together with its child. The model and the tree then have no
    // top-level entries, there is no current entry, the editor is disabled and the window is
    // modified.
    Script.MessageAnswers.push_back(TMsgAnswer::Yes);
    Named<QAction>(w, "ActionDelete")->trigger();
    EXPECT_EQ(Root()->ChildCount(), 0);
    EXPECT_EQ(TopLevelCount(Named<TEntryTreeWidget>(w, "FTreeView")), 0);
    EXPECT_EQ(w.CurrentNode(), nullptr);
    EXPECT_FALSE(Named<TSourceEditor>(w, "FEditor")->isEnabled());
    EXPECT_TRUE(w.IsModified());

    // On an empty tree both Add Child and Add Sibling add a top-level entry.
    TEntryTreeNode* first = AddWith(Named<QAction>(w, "ActionAddChild"), QStringLiteral("First"));
    TEntryTreeNode* second = AddWith(Named<QAction>(w, "ActionAddSibling"), QStringLiteral("Second"));
    EXPECT_EQ(first->Parent, Root());
    EXPECT_EQ(second->Parent, Root());
}

// The default entry and Other sit at the top level with the default entry selected. The window is
// shown so that Other's item has a visible rectangle to click.
TEST_F(MainWindowTest, RightClickDoesNotSelectSoDeleteActsOnTheSelectedEntry) {
    TMainForm& w = Open();
    TEntryTreeNode* welcome = w.CurrentNode();
    TEntryTreeNode* other = AddWith(Named<QAction>(w, "ActionAddSibling"), QStringLiteral("Other"));
    w.SelectEntry(welcome, false);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QPoint otherPos = Named<TEntryTreeWidget>(w, "FTreeView")->visualRect(ItemOf(other)).center();
    // A right-click at the centre of Other leaves the selection on the default entry.
    QTest::mouseClick(Named<TEntryTreeWidget>(w, "FTreeView")->viewport(), Qt::RightButton, {}, otherPos);
    EXPECT_EQ(w.CurrentNode(), welcome);
    // The popup that the click may have opened is hidden before the command runs.
    Named<QMenu>(w, "TreePopupMenu")->hide();

    // Delete removes the selected default entry, leaving Other as the only one.
    Script.MessageAnswers.push_back(TMsgAnswer::Yes);
    Named<QAction>(w, "ActionDelete")->trigger();
    ASSERT_EQ(Root()->ChildCount(), 1);
    EXPECT_EQ(Root()->GetChild(0), other);
}

// With a single entry, both moves do nothing and the window stays unmodified.
TEST_F(MainWindowTest, MoveUpAndDownStayWithinTheParentAndDoNothingAtTheEnds) {
    TMainForm& w = Open();
    TEntryTreeNode* a = w.CurrentNode();
    Named<QAction>(w, "ActionMoveUp")->trigger();
    Named<QAction>(w, "ActionMoveDown")->trigger(); // the only entry is first and last at once
    EXPECT_FALSE(w.IsModified());
    EXPECT_EQ(w.CurrentNode(), a);

    // B and C are added at the top level, and C, added last, is selected.
    TEntryTreeNode* b = AddWith(Named<QAction>(w, "ActionAddSibling"), QStringLiteral("B"));
    TEntryTreeNode* c = AddWith(Named<QAction>(w, "ActionAddSibling"), QStringLiteral("C"));
    // C is last, so Move Down does nothing; Move Up then swaps C and B.
    Named<QAction>(w, "ActionMoveDown")->trigger(); // C is last
    EXPECT_EQ(Root()->IndexOfChild(c), 2);
    Named<QAction>(w, "ActionMoveUp")->trigger();
    EXPECT_EQ(Root()->IndexOfChild(c), 1);
    EXPECT_EQ(Root()->IndexOfChild(b), 2);
    EXPECT_EQ(w.CurrentNode(), c);
    EXPECT_TRUE(IsSelected(ItemOf(c)));
    // Row 1 of the tree shows C, so the view follows the model's new order.
    EXPECT_EQ(TopLevel(Named<TEntryTreeWidget>(w, "FTreeView"), 1).data().toString(), QStringLiteral("C"));
    // The second Move Up finds C already at index 0 and changes nothing. Move Down then returns C
    // to index 1, still under the root.
    Named<QAction>(w, "ActionMoveUp")->trigger();
    Named<QAction>(w, "ActionMoveUp")->trigger(); // already first
    EXPECT_EQ(Root()->IndexOfChild(c), 0);
    Named<QAction>(w, "ActionMoveDown")->trigger();
    EXPECT_EQ(Root()->IndexOfChild(c), 1);
    EXPECT_EQ(c->Parent, Root());
}

// ---- drag and drop ----------------------------------------------------------------------------------------

TEST_F(MainWindowTest, DropMakesTheSelectedEntryTheLastChildOfTheTarget) {
    // The tree built here is A{A1{A11}} and B{B1}, each entry added under or beside the one
    // selected before it.
    TMainForm& w = Open();
    TEntryTreeNode* a = w.CurrentNode();
    TEntryTreeNode* a1 = AddWith(Named<QAction>(w, "ActionAddChild"), QStringLiteral("A1"));
    TEntryTreeNode* a11 = AddWith(Named<QAction>(w, "ActionAddChild"), QStringLiteral("A11"));
    TEntryTreeNode* b = AddWith(Named<QAction>(w, "ActionAddSibling"), QStringLiteral("B"));
    TEntryTreeNode* b1 = AddWith(Named<QAction>(w, "ActionAddChild"), QStringLiteral("B1"));

    // TreeDragOver allows a drag from the tree onto an item. It refuses empty space and refuses a
    // drag whose source is the editor.
    EXPECT_TRUE(w.TreeDragOver(Named<TEntryTreeWidget>(w, "FTreeView"), ItemOf(a)));
    EXPECT_FALSE(w.TreeDragOver(Named<TEntryTreeWidget>(w, "FTreeView"), QModelIndex()))
        << "empty space below the items";
    EXPECT_FALSE(w.TreeDragOver(Named<TSourceEditor>(w, "FEditor"), ItemOf(a)));

    // On itself, on a descendant and on empty space: nothing.
    w.SelectEntry(a, false);
    // The dragged entry is the selected one, A. Dropping it onto itself, onto its grandchild A11
    // or onto empty space changes no parent.
    w.TreeDragDrop(ItemOf(a));
    w.TreeDragDrop(ItemOf(a11));
    w.TreeDragDrop(QModelIndex());
    EXPECT_EQ(a->Parent, Root());
    EXPECT_EQ(a11->Parent, a1);

    // On another entry: the last child of it, selected; then onto its own parent: to the end of its siblings.
    w.TreeDragDrop(ItemOf(b));
    // A becomes B's last child, after B1. It is selected, and its view item sits under B's item.
    EXPECT_EQ(a->Parent, b);
    EXPECT_EQ(b->IndexOfChild(a), 1);
    EXPECT_EQ(w.CurrentNode(), a);
    EXPECT_TRUE(IsSelected(ItemOf(a)));
    EXPECT_EQ(ItemOf(a).parent(), ItemOf(b));
    // B1, dropped onto its own parent B, moves to the end of B's children: B1 at index 1, A at
    // index 0. Only B remains at the top level.
    w.SelectEntry(b1, false);
    w.TreeDragDrop(ItemOf(b));
    EXPECT_EQ(b->IndexOfChild(b1), 1);
    EXPECT_EQ(b->IndexOfChild(a), 0);
    EXPECT_EQ(Root()->ChildCount(), 1);
}

// A drop that changes nothing leaves the window unmodified.
TEST_F(MainWindowTest, DropOnItselfOrADescendantDoesNotMarkModified) {
    TMainForm& w = Open();
    TEntryTreeNode* a = w.CurrentNode();
    w.TreeDragDrop(ItemOf(a));
    EXPECT_FALSE(w.IsModified());
}

// ---- clipboard --------------------------------------------------------------------------------------------

TEST_F(MainWindowTest, ClipboardCommandsActOnTheEditorEvenWhenTheTreeHasTheFocus) {
    // The window is shown and activated so that focus, and with it the shortcut on the tree,
    // behaves as for a user.
    TMainForm& w = Open();
    TEntryTreeNode* entry = w.CurrentNode();
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    entry->Content = "hello world";
    w.SelectEntry(entry, false);
    Named<TSourceEditor>(w, "FEditor")->setSelection(0, 0, 0, 5);
    Named<TEntryTreeWidget>(w, "FTreeView")->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // Ctrl+C pressed on the tree copies the editor's selection over the clipboard's previous
    // "before". Copying marks nothing modified.
    QTest::keyClick(Named<TEntryTreeWidget>(w, "FTreeView"), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hello"));
    EXPECT_FALSE(w.IsModified());

    // Cut removes "hello" from both the editor and the entry and marks the window modified.
    Named<QAction>(w, "ActionCut")->trigger();
    EXPECT_EQ(Named<TSourceEditor>(w, "FEditor")->text(), QStringLiteral(" world"));
    EXPECT_EQ(entry->Content, " world");
    EXPECT_TRUE(w.IsModified());
    // " world" has six characters, so index 6 is its end, and the paste appends "hello" there.
    Named<TSourceEditor>(w, "FEditor")->setCursorPosition(0, 6);
    Named<QAction>(w, "ActionPaste")->trigger();
    EXPECT_EQ(entry->Content, " worldhello");
}

// ---- tree view: images and expansion ----------------------------------------------------------------------

TEST_F(MainWindowTest, RebuildExpandsTheFirstSubtreeAndThePathToTheSelection) {
    // Three top-level entries are built, each with a child and a grandchild: A{A1{A11}},
    // B{B1{B11}} and C{C1{C11}}.
    TMainForm& w = Open();
    TEntryTreeNode* a = w.CurrentNode();
    TEntryTreeNode* a1 = AddWith(Named<QAction>(w, "ActionAddChild"), QStringLiteral("A1"));
    AddWith(Named<QAction>(w, "ActionAddChild"), QStringLiteral("A11"));
    TEntryTreeNode* b = AddWith(Named<QAction>(w, "ActionAddSibling"), QStringLiteral("B"));
    TEntryTreeNode* b1 = AddWith(Named<QAction>(w, "ActionAddChild"), QStringLiteral("B1"));
    TEntryTreeNode* b11 = AddWith(Named<QAction>(w, "ActionAddChild"), QStringLiteral("B11"));
    TEntryTreeNode* c = AddWith(Named<QAction>(w, "ActionAddSibling"), QStringLiteral("C"));
    TEntryTreeNode* c1 = AddWith(Named<QAction>(w, "ActionAddChild"), QStringLiteral("C1"));
    AddWith(Named<QAction>(w, "ActionAddChild"), QStringLiteral("C11"));

    // The user expands C's subtree and collapses A1, then adds below B1.
    Tree()->setExpanded(ItemOf(c), true);
    Tree()->setExpanded(ItemOf(c1), true);
    Tree()->setExpanded(ItemOf(a1), false);
    // Collapsing A1 switches its image to the collapsed folder at once.
    EXPECT_EQ(ImageIndexOf(ItemOf(a1)), ImgFolderCollapsed);
    w.SelectEntry(b1, false);
    // Adding B12 under B1 rebuilds the tree, and the expansion set by hand is not kept.
    TEntryTreeNode* b12 = AddWith(Named<QAction>(w, "ActionAddChild"), QStringLiteral("B12"));

    // After the rebuild, the first top-level subtree is open again down to A1, and the path B, B1
    // to the new selection is open. C and C1 are closed even though they had been opened. B11 has
    // no children and so is not expanded.
    EXPECT_TRUE(Tree()->isExpanded(ItemOf(a)));
    EXPECT_TRUE(Tree()->isExpanded(ItemOf(a1)));
    EXPECT_TRUE(Tree()->isExpanded(ItemOf(b)));
    EXPECT_TRUE(Tree()->isExpanded(ItemOf(b1)));
    EXPECT_FALSE(Tree()->isExpanded(ItemOf(b11)));
    EXPECT_FALSE(Tree()->isExpanded(ItemOf(c)));
    EXPECT_FALSE(Tree()->isExpanded(ItemOf(c1)));
    EXPECT_TRUE(IsSelected(ItemOf(b12)));

    // Images follow the state: an open folder for expanded entries, the leaf for childless B11 and
    // B12, and the closed folder for C and C1.
    const std::pair<TEntryTreeNode*, int> images[] = {
        {a, ImgFolderExpanded}, {a1, ImgFolderExpanded}, {b, ImgFolderExpanded},  {b1, ImgFolderExpanded},
        {b11, ImgLeaf},         {b12, ImgLeaf},          {c, ImgFolderCollapsed}, {c1, ImgFolderCollapsed}};
    for (const auto& [entry, image] : images)
        EXPECT_EQ(ImageIndexOf(ItemOf(entry)), image) << entry->Title;

    // Selecting an entry with children expands its whole subtree.
    w.SelectEntry(c, false);
    // Selecting C opens C1 as well and switches its image. Collapsing C then switches C's image
    // back to the closed folder.
    EXPECT_TRUE(Tree()->isExpanded(ItemOf(c1)));
    EXPECT_EQ(ImageIndexOf(ItemOf(c1)), ImgFolderExpanded);
    Tree()->setExpanded(ItemOf(c), false);
    EXPECT_EQ(ImageIndexOf(ItemOf(c)), ImgFolderCollapsed);
}

// SelectEntry's second argument decides the focus: false leaves it on the tree, and true moves it
// to the editor.
TEST_F(MainWindowTest, SelectEntryFocusesTheEditorOnlyWhenAsked) {
    TMainForm& w = Open();
    TEntryTreeNode* a = w.CurrentNode();
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    Named<TEntryTreeWidget>(w, "FTreeView")->setFocus();
    w.SelectEntry(a, false);
    EXPECT_TRUE(Named<TEntryTreeWidget>(w, "FTreeView")->hasFocus());
    w.SelectEntry(a, true);
    EXPECT_TRUE(Named<TSourceEditor>(w, "FEditor")->hasFocus());
}

// Choosing a hit of the search window shows the entry with the first match selected and scrolled into view;
// a hit on the title alone leaves the caret where loading put it.
TEST_F(MainWindowTest, ASearchHitComesUpWithItsMatchSelectedAndInView) {
    // The window is sized and activated, so the editor has a fixed visible height and focus
    // behaves normally.
    TMainForm& w = Open();
    w.resize(800, 500);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    TEntryTreeNode* first = w.CurrentNode();
    TEntryTreeNode* far = AddWith(Named<QAction>(w, "ActionAddSibling"), QStringLiteral("Far down"));
    std::string text;
    for (int line = 0; line < 300; ++line)
        text += line == 250 ? "the \xC3\x9C"
                              "bersicht Needle here\n"
                            : "filler line\n";
    far->Content = text;
    w.SelectEntry(first, false);
    auto* editor = Named<TSourceEditor>(w, "FEditor");

    struct TCase {
        QString Query;
        QString Selected;
        int Line;
    };
    for (const TCase& c : {TCase{QStringLiteral("NEEDLE"), QStringLiteral("Needle"), 250},
                           TCase{QStringLiteral("far do"), QString(), 0}}) {
        w.SelectEntry(first, false);
        // Once the search window is up, the callback types the query, waits up to ten seconds for
        // searching to finish, then presses Return to take the hit.
        WhenModal([&c](QWidget* modal) {
            auto* form = qobject_cast<TSearchForm*>(modal);
            ASSERT_NE(form, nullptr);
            QTest::keyClicks(form->EditSearch, c.Query);
            ASSERT_TRUE(QTest::qWaitFor([form] { return !form->IsSearching(); }, 10000));
            QTest::keyClick(form->EditSearch, Qt::Key_Return);
        });
        Named<QAction>(w, "ActionSearch")->trigger();
        ASSERT_EQ(w.CurrentNode(), far) << c.Query.toStdString();
        EXPECT_EQ(editor->selectedText(), c.Selected) << c.Query.toStdString();
        int line = -1;
        int index = -1;
        editor->getCursorPosition(&line, &index);
        EXPECT_EQ(line, c.Line) << c.Query.toStdString();
        // The caret's line must lie between the first visible line and the last line on screen,
        // which shows the hit was scrolled into view.
        const int top = editor->firstVisibleLine();
        EXPECT_LE(top, line);
        EXPECT_LT(line, top + static_cast<int>(editor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN)));
    }
}

// The tree widget's own drag handlers, reached directly: a synthetic drag has no source the platform would
// deliver to them.
struct TTreeProbe : TEntryTreeWidget {
    using TEntryTreeWidget::dragMoveEvent;
    using TEntryTreeWidget::dropEvent;
};

// The tree widget is tested on its own over a two-row standard model. Its OnDragOver and
// OnDragDrop callbacks record what they receive.
TEST(EntryTreeWidget, AsksTheWindowAboutDragsAndHandsItTheDropTarget) {
    EnsureApplication();
    TTreeProbe tree;
    QStandardItemModel rows;
    rows.appendRow(new QStandardItem(QStringLiteral("first")));
    rows.appendRow(new QStandardItem(QStringLiteral("second")));
    tree.setModel(&rows);
    // Persistent indexes are used, so any row the view removed would show in the final comparison.
    const QPersistentModelIndex first = rows.index(0, 0);
    const QPersistentModelIndex second = rows.index(1, 0);
    tree.resize(200, 300);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    std::vector<std::pair<QObject*, QModelIndex>> asked;
    std::vector<QModelIndex> dropped;
    // allow is what OnDragOver returns. It is false at first, so the view must refuse the move.
    bool allow = false;
    tree.OnDragOver = [&](QObject* source, const QModelIndex& target) {
        asked.emplace_back(source, target);
        return allow;
    };
    tree.OnDragDrop = [&](const QModelIndex& target) { dropped.push_back(target); };
    QMimeData data;
    const QPoint onSecond = tree.visualRect(second).center();
    // This point lies below both rows in the 300-pixel-high view, on empty space.
    const QPoint below(10, 290);

    // dragMoveEvent asks OnDragOver and accepts the event only when it returns true. The second
    // call receives the row under the point.
    QDragMoveEvent refused(onSecond, Qt::MoveAction, &data, Qt::LeftButton, {});
    tree.dragMoveEvent(&refused);
    EXPECT_FALSE(refused.isAccepted());
    allow = true;
    QDragMoveEvent accepted(onSecond, Qt::MoveAction, &data, Qt::LeftButton, {});
    tree.dragMoveEvent(&accepted);
    EXPECT_TRUE(accepted.isAccepted());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].second, QModelIndex(second));

    QDropEvent onItem(onSecond, Qt::MoveAction, &data, Qt::LeftButton, {});
    tree.dropEvent(&onItem);
    // The view itself must never remove the dragged row: the window moves the entry in the data model.
    EXPECT_EQ(onItem.dropAction(), Qt::IgnoreAction);
    QDropEvent onSpace(below, Qt::MoveAction, &data, Qt::LeftButton, {});
    tree.dropEvent(&onSpace);
    // A drop on a row passes that row's index, and a drop on empty space passes an invalid index.
    // The model still has both rows, in their original order.
    EXPECT_EQ(dropped, (std::vector<QModelIndex>{second, QModelIndex()}));
    EXPECT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(QModelIndex(first), rows.index(0, 0));
}

// The status bar's entry count uses the singular for one entry and the plural for two, in both
// languages, with a fresh window for each language.
TEST_F(MainWindowTest, TheStatusBarCountsOneEntryInTheSingular) {
    struct TCase {
        const char* Language;
        const char* One;
        const char* Two;
    };
    for (const TCase& c : {TCase{"en", "1 entry", "2 entries"}, TCase{"de", "1 Eintrag", "2 Einträge"}}) {
        SCOPED_TRACE(c.Language);
        SetLanguage(c.Language);
        TMainForm& w = Open();
        EXPECT_EQ(Named<QLabel>(w, "StatusEntries")->text(), QString::fromUtf8(c.One));
        AddWith(Named<QAction>(w, "ActionAddSibling"), QStringLiteral("Second"));
        EXPECT_EQ(Named<QLabel>(w, "StatusEntries")->text(), QString::fromUtf8(c.Two));
        // The window is destroyed before the next language is set.
        Window.reset();
    }
    // English is set again once the loop ends.
    SetLanguage("en");
}

// A window with no file shows the never-saved state, and the modified state after an add. A save
// with a scripted file name and new password turns the state to saved.
TEST_F(MainWindowTest, AnUntitledDocumentIsNotCalledSaved) {
    TMainForm& w = Open();
    EXPECT_EQ(Named<QLabel>(w, "StatusState")->text(), Text("status.neversaved"));
    AddWith(Named<QAction>(w, "ActionAddSibling"), QStringLiteral("Second"));
    EXPECT_EQ(Named<QLabel>(w, "StatusState")->text(), Text("status.modified"));
    const QString path = PathOf(QStringLiteral("first.lockleaf"));
    Script.SaveAnswers.push_back(path);
    Script.NewPasswordAnswers.push_back({true, "pw"});
    Named<QAction>(w, "ActionSave")->trigger();
    EXPECT_EQ(Named<QLabel>(w, "StatusState")->text(), Text("status.saved"));
}
