// Another program replaces the open document while a command of the window is in the middle of its work (the
// search window searching, the export asking for its file): nothing may free the tree under them. The window
// reloads once the command has ended. Run under the sanitizer build, a tree freed too early is a report.
#include "mainwindowfixture.h"

#include "core/ufileio.h"
#include "editor/usourceeditor.h"
#include "test_tools_support.h"
#include "tools/umodeltexts.h"
#include "ui/usearchform.h"
#include "windowparts.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

const std::string Password = "correct horse";
constexpr int EntryCount = 3000;

// A dialog seam that lets something happen while a file name is asked for, as a real file dialog runs the event
// loop and lets the file watcher's events in.
class TDialogsWithEvents : public TScriptedDialogs {
public:
    std::function<void()> WhileAskingFile;
    QString SaveFileName(QWidget* owner, const TFileDialogRequest& request) override {
        if (WhileAskingFile)
            WhileAskingFile();
        return TScriptedDialogs::SaveFileName(owner, request);
    }
};

} // namespace

class MainReplacedTreeTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Path = PathOf(QStringLiteral("notes.lockleaf"));
        TDataModel model{CatalogueModelTexts()};
        model.RootNode()->Children.clear();
        for (int i = 0; i < EntryCount; ++i)
            model.AddNode(nullptr, "Entry " + std::to_string(i))->Content =
                "needle " + std::to_string(i) + " " + std::string(200, 'x');
        model.SetPassword(Password);
        model.SaveToFile(Path.toStdString());
    }

    TMainForm& OpenDocument() {
        Script.PasswordAnswers.push_back({true, Password});
        return Open({Path});
    }

    // Another program writes a document holding one entry "Replaced" over the file.
    void ReplaceFile() const {
        TDataModel model{CatalogueModelTexts()};
        model.RootNode()->Children.clear();
        model.AddNode(nullptr, "Replaced")->Content = "changed elsewhere";
        model.SetPassword(Password);
        model.SaveToFile(Path.toStdString());
    }

    QString Path;
};

TEST_F(MainReplacedTreeTest, TheSearchWindowKeepsItsTreeWhileAnotherWriterReplacesTheFile) {
    TMainForm& w = OpenDocument();
    const TEntryTreeNode* rootBefore = w.Model().RootNode();
    WhenModal([&](QWidget* modal) {
        auto* form = qobject_cast<TSearchForm*>(modal);
        ASSERT_NE(form, nullptr);
        QTest::keyClicks(form->EditSearch, QStringLiteral("needle 7"));
        // The watcher's look arrives while the search window is open and its worker walks the tree.
        ReplaceFile();
        w.CheckFileOnDisk();
        EXPECT_EQ(w.Model().RootNode(), rootBefore) << "the tree was replaced under the search window";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->IsSearching(); }, 10000));
        QTest::keyClick(form->EditSearch, Qt::Key_Return);
    });
    Named<QAction>(w, "ActionSearch")->trigger();
    ASSERT_NE(w.CurrentNode(), nullptr);
    EXPECT_EQ(w.CurrentNode()->Title, "Entry 7");
    // Once the search window has gone, the other program's version is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Model().RootNode()->GetChild(0)->Title == "Replaced"; }, 5000));
    EXPECT_FALSE(w.IsModified());
}

TEST_F(MainReplacedTreeTest, ExportWritesTheTreeItAskedAboutAndReloadsAfterwards) {
    TMainForm& w = OpenDocument();
    TDialogsWithEvents dialogs;
    const QString exported = PathOf(QStringLiteral("notes.json"));
    dialogs.ExportAnswers.push_back({true, {TExportFormat::Json, false}});
    dialogs.SaveAnswers.push_back(exported);
    dialogs.WhileAskingFile = [&] {
        ReplaceFile();
        w.CheckFileOnDisk();
    };
    Named<QAction>(w, "ActionExport")->trigger();
    const std::string json = ReadWholeFile(exported.toStdString());
    EXPECT_NE(json.find("\"Entry 2999\""), std::string::npos);
    EXPECT_EQ(json.find("Replaced"), std::string::npos);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Model().RootNode()->GetChild(0)->Title == "Replaced"; }, 5000));
    EXPECT_TRUE(dialogs.AllUsed());
}
