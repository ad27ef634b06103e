// Renders the main window with a sample tree into PNG files in the build folder (screenshots/), so that the
// look can be checked by eye: texts not cut off, every icon present, the Markdown colours visible.
#include "mainwindowfixture.h"

#include "editor/usourceeditor.h"
#include "editor/usynhighlightermarkdown.h"
#include "windowparts.h"

#include <QCursor>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QTest>
#include <QToolBar>

namespace {

QString ScreenshotPath(const QString& name) {
    const QString dir = QStringLiteral(LOCKLEAF_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

} // namespace

class MainScreenshotTest : public MainWindowTest {
protected:
    // A small notebook: the sample source in the first entry, a few nested entries below.
    void FillSampleTree(TMainForm& w) {
        TEntryTreeNode* notes = w.CurrentNode();
        Script.InputAnswers.push_back({true, QStringLiteral("Markdown sample")});
        Named<QAction>(w, "ActionRename")->trigger();
        w.SelectEntry(notes, false);
        AddWith(Named<QAction>(w, "ActionAddChild"), QStringLiteral("Shopping list"));
        TEntryTreeNode* projects = AddWith(Named<QAction>(w, "ActionAddSibling"), QStringLiteral("Projects"));
        AddWith(Named<QAction>(w, "ActionAddChild"), QStringLiteral("Garden"));
        w.SelectEntry(projects, false);
        AddWith(Named<QAction>(w, "ActionAddChild"), QStringLiteral("Bookshelf"));
        AddWith(Named<QAction>(w, "ActionAddSibling"), QStringLiteral("Passwords & PINs"));
        AddWith(Named<QAction>(w, "ActionAddSibling"), QStringLiteral("Travel"));
        w.SelectEntry(notes, false);
        Named<TSourceEditor>(w, "FEditor")
            ->setText(QString::fromUtf8(TSynMarkdownSyn::GetSampleSource().data(),
                                        static_cast<qsizetype>(TSynMarkdownSyn::GetSampleSource().size())));
        Named<TSourceEditor>(w, "FEditor")->setCursorPosition(2, 0);
        QTest::keyClicks(Named<TSourceEditor>(w, "FEditor"), QStringLiteral("Edited line. "));
    }
};

TEST_F(MainScreenshotTest, WritesTheMainWindowAndItsMenus) {
    TMainForm& w = Open();
    FillSampleTree(w);
    // Away from the toolbar, so no button is drawn hovered.
    QCursor::setPos(w.mapToGlobal(QPoint(w.width() - 5, w.height() - 5)));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::processEvents();

    const QPixmap window = w.grab();
    EXPECT_EQ(window.size(), QSize(1100, 850));
    EXPECT_TRUE(window.save(ScreenshotPath(QStringLiteral("main-window.png"))));
    // The toolbar twice as large, to judge the icons.
    const QPixmap toolbar = Named<QToolBar>(w, "FToolBar")->grab();
    EXPECT_TRUE(toolbar.scaled(toolbar.size() * 2).save(ScreenshotPath(QStringLiteral("toolbar.png"))));

    for (QMenu* menu : {Named<QMenu>(w, "MenuFile"), Named<QMenu>(w, "MenuNode"), Named<QMenu>(w, "MenuTools"),
                        Named<QMenu>(w, "TreePopupMenu")}) {
        menu->popup(w.mapToGlobal(QPoint(40, 40)));
        QApplication::processEvents();
        EXPECT_TRUE(menu->grab().save(ScreenshotPath(menu->objectName() + QStringLiteral(".png"))));
        menu->hide();
    }
}

// The same window in German, with its File and Node menus, to judge the texts' length and their accelerators.
TEST_F(MainScreenshotTest, WritesTheGermanMainWindow) {
    SetLanguage("de");
    TMainForm& w = Open();
    FillSampleTree(w);
    QCursor::setPos(w.mapToGlobal(QPoint(w.width() - 5, w.height() - 5)));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(ScreenshotPath(QStringLiteral("main-window_de.png"))));
    for (QMenu* menu : {Named<QMenu>(w, "MenuFile"), Named<QMenu>(w, "MenuNode")}) {
        menu->popup(w.mapToGlobal(QPoint(40, 40)));
        QApplication::processEvents();
        EXPECT_TRUE(menu->grab().save(ScreenshotPath(menu->objectName() + QStringLiteral("_de.png"))));
        menu->hide();
    }
}
