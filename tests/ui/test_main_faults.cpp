// Small faults of the main window, each once seen by a user: keys the editor swallowed, pastes that went
// nowhere, titles and paths shown wrongly, trees deeper than a document may nest.
#include "mainwindowfixture.h"

#include "editor/usourceeditor.h"
#include "model/udocumentio.h"
#include "tools/umodeltexts.h"
#include "windowparts.h"

#include <QClipboard>
#include <QDir>
#include <QTest>
#include <QWindow>

namespace {

using MainWindowFaults = MainWindowTest;

// Index 0 moved down twice gives 2, then up once gives 1. The window must be active so that the
// key clicks reach the focused editor as real keys would.
TEST_F(MainWindowFaults, MoveKeysWorkRepeatedlyWhileTheEditorHasTheFocus) {
    TMainForm& w = Open();
    w.show();
    TEntryTreeNode* first = w.CurrentNode();
    AddWith(Named<QAction>(w, "ActionAddSibling"), QStringLiteral("Second"));
    AddWith(Named<QAction>(w, "ActionAddSibling"), QStringLiteral("Third"));
    w.SelectEntry(first, true);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    Named<TSourceEditor>(w, "FEditor")->setFocus();
    QTest::keyClick(Named<TSourceEditor>(w, "FEditor"), Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(Named<TSourceEditor>(w, "FEditor"), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Root()->IndexOfChild(first), 2);
    QTest::keyClick(Named<TSourceEditor>(w, "FEditor"), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Root()->IndexOfChild(first), 1);
}

// Deleting the only entry with a Yes confirmation leaves no current entry. Paste must then drop
// the clipboard text rather than put it into the editor.
TEST_F(MainWindowFaults, PasteWithoutAnEntryDoesNothing) {
    TMainForm& w = Open();
    QApplication::clipboard()->setText(QStringLiteral("lost?"));
    Script.MessageAnswers.push_back(TMsgAnswer::Yes);
    Named<QAction>(w, "ActionDelete")->trigger();
    ASSERT_EQ(w.CurrentNode(), nullptr);
    Named<QAction>(w, "ActionPaste")->trigger();
    EXPECT_EQ(Named<TSourceEditor>(w, "FEditor")->text(), QString());
}

// Qt treats "[*]" in a window title as the modified-state placeholder. The native title is read to
// check that the brackets still appear literally.
TEST_F(MainWindowFaults, PlaceholderInTheFileNameIsShownAsWritten) {
    TDataModel model{CatalogueModelTexts()};
    model.SetPassword("pw");
    const QString path = PathOf(QStringLiteral("notes [*] old.lockleaf"));
    model.SaveToFile(path.toStdString());
    Script.PasswordAnswers.push_back({true, "pw"});
    TMainForm& w = Open({path});
    w.show();
    EXPECT_TRUE(w.windowHandle()->title().startsWith(QStringLiteral("notes [*] old.lockleaf - ")))
        << w.windowHandle()->title().toStdString();
}

// The relative name is resolved against the working directory at open time. That directory is
// restored before the check, and the recent-files list must hold the absolute path.
TEST_F(MainWindowFaults, RelativePathOnTheCommandLineIsMadeAbsolute) {
    TDataModel model{CatalogueModelTexts()};
    model.SetPassword("pw");
    model.SaveToFile(PathOf(QStringLiteral("rel.lockleaf")).toStdString());
    const QString before = QDir::currentPath();
    QDir::setCurrent(WorkDir.path());
    Script.PasswordAnswers.push_back({true, "pw"});
    Open({QStringLiteral("rel.lockleaf")});
    QDir::setCurrent(before);
    EXPECT_EQ(GetRecentFiles(), std::vector<std::string>{PathOf(QStringLiteral("rel.lockleaf")).toStdString()});
}

// The deepest document opens and shows; Add Child below its deepest entry is refused.
TEST_F(MainWindowFaults, AddChildRefusesToGoDeeperThanADocumentMayNest) {
    // Each new node is a child of the previous one: d1 sits at depth 1 and the last node at depth
    // kMaxEntryDepth.
    TDataModel model{CatalogueModelTexts()};
    model.SetPassword("pw");
    model.ClearTree();
    TEntryTreeNode* node = model.RootNode();
    for (int depth = 0; depth < kMaxEntryDepth; ++depth)
        node = model.AddNode(node, "d" + std::to_string(depth + 1));
    const QString path = PathOf(QStringLiteral("deep.lockleaf"));
    model.SaveToFile(path.toStdString());
    Script.PasswordAnswers.push_back({true, "pw"});
    TMainForm& w = Open({path});
    w.show();
    // The file name being set shows the document at the nesting limit was opened rather than
    // refused.
    ASSERT_EQ(w.FileName(), path);
    TEntryTreeNode* deepest = w.Model().RootNode();
    while (!deepest->Children.empty())
        deepest = deepest->GetChild(0);
    ASSERT_EQ(deepest->Depth(), kMaxEntryDepth);
    w.SelectEntry(deepest, false);
    EXPECT_EQ(w.CurrentNode(), deepest);
    Script.MessageAnswers.push_back(TMsgAnswer::Ok);
    Named<QAction>(w, "ActionAddChild")->trigger();
    ASSERT_EQ(Script.Messages.size(), 1u);
    // The message is the translated template with the limit filled in.
    EXPECT_EQ(Script.Messages[0].Text.toStdString(),
              TranslateFmt("dialog.toodeep.message", {std::to_string(kMaxEntryDepth)}));
    EXPECT_TRUE(deepest->Children.empty());
}

} // namespace
