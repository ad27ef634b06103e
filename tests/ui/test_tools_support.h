// Shared set-up of the tool window tests: one application object, the English catalogue from the source tree,
// settings in a temporary folder, a way to act inside a modal dialog, and pictures of windows for review.
#pragma once

#include "settings/umessages.h"
#include "settings/usettings.h"
#include "ui/urealdialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

// The application object lives from the first test to the end of the run, and is destroyed before the
// program's static objects are, so Qt is shut down in order.
class TQtApplicationEnvironment : public ::testing::Environment {
public:
    static QApplication& App() {
        static int argc = 1;
        static char name[] = "lockleaf-tool-tests";
        static char* argv[] = {name, nullptr};
        if (FApp == nullptr)
            FApp = new QApplication(argc, argv);
        return *FApp;
    }
    void TearDown() override {
        qDeleteAll(QApplication::topLevelWidgets());
        delete FApp;
        FApp = nullptr;
    }

private:
    static inline QApplication* FApp = nullptr;
};

inline ::testing::Environment* const QtApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new TQtApplicationEnvironment);

inline QApplication& TestApp() {
    return TQtApplicationEnvironment::App();
}

// Each test gets a fresh settings folder of its own, the English texts and, as the program installs them, the real
// dialogs (a test may script them over).
class TToolWindowTest : public ::testing::Test {
protected:
    std::unique_ptr<QTemporaryDir> FConfig;
    TRealDialogs FRealDialogs;
    TDialogSeam* FDialogsBefore = nullptr;

    void SetUp() override {
        TestApp();
        FDialogsBefore = SetDialogs(&FRealDialogs);
        FConfig = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(FConfig->isValid());
        qputenv("XDG_CONFIG_HOME", FConfig->path().toLocal8Bit());
        qunsetenv("APPDATA");
        qunsetenv("USERPROFILE");
        ResetSettings();
        SetLanguageDir(LOCKLEAF_SOURCE_DIR "/lang/");
        LoadMessages("en");
    }

    void TearDown() override {
        SetDialogs(FDialogsBefore);
        ResetSettings();
        FConfig.reset();
    }
};

inline QString T(const char* key) {
    return QString::fromStdString(Translate(key));
}

// Runs action on the modal dialog as soon as it is shown (the caller then starts the dialog). The action must
// end the dialog.
inline void WhenModal(std::function<void(QWidget*)> action, int triesLeft = 200) {
    QTimer::singleShot(5, [action = std::move(action), triesLeft]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->isVisible()) {
            modal->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
            QPointer<QWidget> guard(modal);
            action(modal);
            // A failed check inside the action must not leave the test waiting on an open dialog.
            if (guard && guard->isVisible()) {
                ADD_FAILURE() << "The dialog was left open";
                if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
                    dialog->reject();
            }
            return;
        }
        if (triesLeft > 0)
            WhenModal(std::move(action), triesLeft - 1);
        else
            ADD_FAILURE() << "No modal dialog appeared";
    });
}

// Types any text, letters outside ASCII included, as key presses into the widget.
inline void TypeText(QWidget* widget, const QString& text) {
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Saves a picture of the window into <build>/screens for a reviewer.
inline void SaveWindowPicture(QWidget* window, const char* name) {
    const QString dir = QStringLiteral(LOCKLEAF_BINARY_DIR "/screens");
    QDir().mkpath(dir);
    window->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}
