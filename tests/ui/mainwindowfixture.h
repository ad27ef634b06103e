// Shared set-up of the main-window tests: an application object, the catalogue from the source tree, the
// settings in a temporary folder, scripted dialogs and helpers that drive the real window.
#pragma once

#include "scripteddialogs.h"

#include "model/udatamodel.h"
#include "settings/umessages.h"
#include "settings/usettings.h"
#include "ui/umain.h"
#include "ui/umain_treewidget.h"
#include "windowparts.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

inline QString Text(const char* key) {
    return QString::fromStdString(Translate(key));
}

// GoogleTest's main creates no application object; the first window test does.
inline void EnsureApplication() {
    if (QApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "test_main_window";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

// The rows of the top level of a tree view.
inline int TopLevelCount(const QTreeView* view) {
    return view->model()->rowCount();
}
inline QModelIndex TopLevel(const QTreeView* view, int row) {
    return view->model()->index(row, 0);
}

class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        EnsureApplication();
        SetLanguageDir(LOCKLEAF_SOURCE_DIR "/lang/");
    }

    void SetUp() override {
        ASSERT_TRUE(ConfigDir.isValid());
        ASSERT_TRUE(WorkDir.isValid());
        setenv("XDG_CONFIG_HOME", ConfigDir.path().toLocal8Bit().constData(), 1);
        // Recovery copies go to a folder of the test's own.
        setenv("XDG_STATE_HOME", (ConfigDir.path() + "/state").toLocal8Bit().constData(), 1);
        unsetenv("APPDATA");
        unsetenv("USERPROFILE");
        ResetSettings();
        SetLanguage("en");
    }

    void TearDown() override {
        Window.reset();
        EXPECT_TRUE(Script.AllUsed()) << "a scripted answer was not asked for";
        ResetSettings();
    }

    TMainForm& Open(const QStringList& arguments = {}) {
        Window = std::make_unique<TMainForm>(arguments);
        return *Window;
    }

    // The path of a file in the test's own folder.
    [[nodiscard]] QString PathOf(const QString& name) const { return WorkDir.filePath(name); }

    // Adds an entry through a node command answering its title box.
    TEntryTreeNode* AddWith(QAction* action, const QString& title) {
        Script.InputAnswers.push_back({true, title});
        action->trigger();
        return Window->CurrentNode();
    }

    [[nodiscard]] TEntryTreeWidget* Tree() const { return Named<TEntryTreeWidget>(Window, "FTreeView"); }
    // The entry's row in the tree view.
    [[nodiscard]] QModelIndex ItemOf(const TEntryTreeNode* entry) const { return Tree()->IndexOfEntry(entry); }
    [[nodiscard]] bool IsSelected(const QModelIndex& row) const { return Tree()->selectionModel()->isSelected(row); }

    [[nodiscard]] TEntryTreeNode* Root() const { return Window->Model().RootNode(); }

    QTemporaryDir ConfigDir;
    QTemporaryDir WorkDir;
    TScriptedDialogs Script;
    std::unique_ptr<TMainForm> Window;
};
