// What the real message boxes show, and in which language the toolkit's own texts appear.
#include "mainwindowfixture.h"

#include "ui/urealdialogs.h"

#include <QDir>
#include <QMessageBox>
#include <QTimer>

namespace {

using MessageBoxes = MainWindowTest;

// The box's caption and text as it was on screen, closed right after it opened.
std::pair<QString, QString> ShownBox(const TMessage& message) {
    // The zero-delay timer fires only once an event loop runs, which happens inside the modal box
    // that ShowMessage opens. The timer has to be scheduled before that blocking call, and the
    // lambda then reads the box while it is still on screen.
    std::pair<QString, QString> shown;
    QTimer::singleShot(0, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // If no QMessageBox is the active modal widget, both strings stay empty, and the callers'
        // comparisons report the mismatch.
        if (box == nullptr)
            return;
        shown = {box->windowTitle(), box->text()};
        QDir().mkpath(QStringLiteral(LOCKLEAF_BINARY_DIR "/screenshots"));
        // The picture's file name is built from the caption, so boxes with the same caption
        // overwrite each other's picture.
        box->grab().save(QStringLiteral(LOCKLEAF_BINARY_DIR "/screenshots/messagebox-") + box->windowTitle() +
                         QStringLiteral(".png"));
        // Closing the box lets ShowMessage return; its answer is discarded because only the texts
        // are under test.
        box->done(QMessageBox::Ok);
    });
    TRealDialogs real;
    (void)real.ShowMessage(nullptr, message);
    return shown;
}

TEST_F(MessageBoxes, TwoTextBoxSaysTheSituationAndIsCaptionedByTheTitle) {
    const QString situation = QString::fromStdString(TranslateFmt("dialog.error.load", {"Missing encryption headers"}));
    const auto [caption, text] = ShownBox({TMsgKind::Error, Text("dialog.error.title"), situation, TMsgButtons::Ok});
    EXPECT_EQ(caption, Text("dialog.error.title"));
    EXPECT_EQ(text, situation);
}

TEST_F(MessageBoxes, OneTextBoxHasTheStandardCaption) {
    // An empty title makes the box fall back to the standard caption for its kind.
    const auto [caption, text] = ShownBox({TMsgKind::Warning, {}, QStringLiteral("words"), TMsgButtons::Ok});
    EXPECT_EQ(caption, StandardCaption(TMsgKind::Warning));
    EXPECT_EQ(text, QStringLiteral("words"));
}

TEST_F(MessageBoxes, ToolkitTextsFollowTheLanguageSetting) {
    SetLanguage("de");
    Open();
    // These look up toolkit texts by their own translation contexts, so they pass only if opening
    // the window installed the toolkit's German catalogues.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    EXPECT_EQ(QCoreApplication::translate("QsciScintilla", "&Undo"), QStringLiteral("&Rückgängig"));
    Window.reset();
    // The window is reset before switching back, so the English check runs against a freshly
    // opened window.
    SetLanguage("en");
    Open();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

} // namespace
