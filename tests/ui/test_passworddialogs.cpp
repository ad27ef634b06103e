/*
 * These tests drive the real password prompt, set-password dialog, message boxes, file dialogs and
 * input box. Each one first hands WhenModal a callback that acts on the modal window once it
 * appears, then makes the blocking call and checks what it returned. AsForm turns the modal widget
 * into the expected dialog type and records a failure if the types differ. Tests that create a
 * TScriptedDialogs read the messages raised during the call from its Messages and answer them from
 * MessageAnswers; the other tests check real boxes opened through Dialogs(). Every cancelled or
 * refused run expects the output TSecretString to be emptied, even when it held a value
 * beforehand.
 */
#include "test_tools_support.h"

#include "scripteddialogs.h"
#include "ui/upassworddialog.h"
#include "ui/urealdialogs.h"
#include "windowparts.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using TPasswordDialogs = TToolWindowTest;

// gtest's ASSERT macros cannot return from a function that returns a value, so EXPECT_NE only
// records the failure, and the possibly null pointer is still handed back.
template <class TForm> TForm* AsForm(QWidget* modal) {
    auto* form = qobject_cast<TForm*>(modal);
    EXPECT_NE(form, nullptr) << "the modal window is not the expected dialog";
    return form;
}

} // namespace

TEST_F(TPasswordDialogs, PromptShowsItsTextsAndMasksTheField) {
    // The preset value shows that an accepted entry replaces the old content rather than adding to
    // it.
    TSecretString password("left over");
    // The callback has to be registered before the blocking call below, because it can only act
    // once the dialog is modal.
    WhenModal([](QWidget* modal) {
        auto* form = AsForm<TPasswordDialog>(modal);
        EXPECT_EQ(form->windowTitle(), "Enter it");
        EXPECT_EQ(Named<QLabel>(form, "LabelPrompt")->text(), "Your password:");
        EXPECT_EQ(Named<QPushButton>(form, "ButtonOK")->text(), T("button.ok"));
        EXPECT_EQ(Named<QPushButton>(form, "ButtonCancel")->text(), T("button.cancel"));
        EXPECT_EQ(Named<QLineEdit>(form, "EditPassword")->echoMode(), QLineEdit::Password);
        // The fixed size catches layout changes that would move or clip the fields.
        EXPECT_EQ(form->size(), QSize(360, 152));
        EXPECT_EQ(QApplication::focusWidget(), Named<QLineEdit>(form, "EditPassword"));
        // The leading and trailing blanks check that the prompt stores the text exactly as typed,
        // without trimming.
        TypeText(Named<QLineEdit>(form, "EditPassword"), " Secret pass ");
        SaveWindowPicture(form, "password_prompt");
        // Return in the field triggers the dialog's default button, which accepts the entry.
        QTest::keyClick(Named<QLineEdit>(form, "EditPassword"), Qt::Key_Return);
    });
    EXPECT_TRUE(ShowPasswordPrompt(nullptr, "Enter it", "Your password:", password));
    EXPECT_EQ(password.View(), " Secret pass "); // kept exactly, blanks included
}

TEST_F(TPasswordDialogs, PromptCancelledInEveryWay) {
    // Each ending is run in a fresh prompt; all five must make the call return false. The first
    // ending shows that OK on an empty field counts as a cancel.
    const std::function<void(TPasswordDialog*)> endings[] = {
        [](TPasswordDialog* form) {
            QTest::mouseClick(Named<QPushButton>(form, "ButtonOK"), Qt::LeftButton);
        }, // OK on an empty field
        [](TPasswordDialog* form) {
            TypeText(Named<QLineEdit>(form, "EditPassword"), "typed");
            QTest::keyClick(Named<QLineEdit>(form, "EditPassword"), Qt::Key_Escape);
        },
        [](TPasswordDialog* form) {
            TypeText(Named<QLineEdit>(form, "EditPassword"), "typed");
            QTest::mouseClick(Named<QPushButton>(form, "ButtonCancel"), Qt::LeftButton);
        },
        [](TPasswordDialog* form) { // Enter on the focused Cancel button presses that button
            TypeText(Named<QLineEdit>(form, "EditPassword"), "typed");
            Named<QPushButton>(form, "ButtonCancel")->setFocus();
            QTest::keyClick(Named<QPushButton>(form, "ButtonCancel"), Qt::Key_Return);
        },
        [](TPasswordDialog* form) {
            TypeText(Named<QLineEdit>(form, "EditPassword"), "typed");
            // Closing the window is the fifth way to end the prompt, taken after text was typed.
            form->close();
        },
    };
    for (const auto& ending : endings) {
        // The preset is renewed for every ending, so the empty result afterwards proves that each
        // way of cancelling clears the output.
        TSecretString password("left over");
        WhenModal([&ending](QWidget* modal) { ending(AsForm<TPasswordDialog>(modal)); });
        EXPECT_FALSE(ShowPasswordPrompt(nullptr, "t", "p", password));
        EXPECT_EQ(password.View(), "");
    }
}

TEST_F(TPasswordDialogs, SetPasswordAcceptsMatchingEntries) {
    // Each typed QString is compared with the UTF-8 bytes of the same text, so non-ASCII letters
    // such as ü and § must reach the secret encoded as UTF-8.
    const std::pair<QString, std::string> cases[] = {
        {"correct horse", "correct horse"},
        {"   ", "   "}, // only blanks: accepted unchanged
        {QString::fromUtf8("Grüße§"), "Grüße§"},
    };
    for (const auto& [typed, expected] : cases) {
        // A new script for every case keeps the "no messages" check limited to that run.
        TScriptedDialogs script;
        TSecretString password;
        // The init-capture copies the binding, because before C++20 a lambda cannot capture a
        // structured binding.
        WhenModal([typed = typed](QWidget* modal) {
            auto* form = AsForm<TPasswordDialog>(modal);
            EXPECT_EQ(QApplication::focusWidget(), Named<QLineEdit>(form, "EditPassword1"));
            TypeText(Named<QLineEdit>(form, "EditPassword1"), typed);
            // Tab must move the focus from the first field to the second; this checks the tab
            // order as well as the typing.
            QTest::keyClick(Named<QLineEdit>(form, "EditPassword1"), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), Named<QLineEdit>(form, "EditPassword2"));
            TypeText(Named<QLineEdit>(form, "EditPassword2"), typed);
            // Key_Enter is the keypad key, which the other tests do not use; it also has to accept
            // the dialog.
            QTest::keyClick(Named<QLineEdit>(form, "EditPassword2"), Qt::Key_Enter);
        });
        EXPECT_TRUE(ShowSetPasswordDialog(nullptr, "New one", password));
        EXPECT_EQ(password.View(), expected);
        // No message raised means the dialog found nothing to complain about before accepting.
        EXPECT_TRUE(script.Messages.empty());
    }
}

TEST_F(TPasswordDialogs, SetPasswordExplainsAndStaysOpen) {
    struct Case {
        QString First, Second;
        const char* Message;
    };
    // An empty first field gives the "empty" message whatever the second holds. Otherwise any
    // difference gives "nomatch", including case ("Secret" against "secret") and a trailing blank
    // ("secret" against "secret ").
    const Case cases[] = {
        {"", "filled", "password.encrypt.empty"},          {"", "", "password.encrypt.empty"},
        {"filled", "", "password.encrypt.nomatch"},        {"Secret", "secret", "password.encrypt.nomatch"},
        {"secret", "secret ", "password.encrypt.nomatch"},
    };
    for (const Case& c : cases) {
        TScriptedDialogs script;
        // One Ok answer is queued for the single error message each case expects.
        script.MessageAnswers = {TMsgAnswer::Ok};
        TSecretString password("left over");
        // The references stay valid because the callback runs during ShowSetPasswordDialog, inside
        // this loop iteration.
        WhenModal([&c, &script](QWidget* modal) {
            auto* form = AsForm<TPasswordDialog>(modal);
            TypeText(Named<QLineEdit>(form, "EditPassword1"), c.First);
            TypeText(Named<QLineEdit>(form, "EditPassword2"), c.Second);
            QTest::mouseClick(Named<QPushButton>(form, "ButtonOK"), Qt::LeftButton);
            ASSERT_EQ(script.Messages.size(), 1u);
            EXPECT_EQ(script.Messages[0].Kind, TMsgKind::Error);
            // An empty title leaves the caption to the standard one for an error.
            EXPECT_EQ(script.Messages[0].Title, "");
            EXPECT_EQ(script.Messages[0].Text, T(c.Message));
            EXPECT_EQ(script.Messages[0].Buttons, TMsgButtons::Ok);
            // Still open, nothing cleared.
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(Named<QLineEdit>(form, "EditPassword1")->text(), c.First);
            EXPECT_EQ(Named<QLineEdit>(form, "EditPassword2")->text(), c.Second);
            // Escape ends the still-open dialog, so the call returns false and the output is
            // expected to be emptied.
            QTest::keyClick(Named<QLineEdit>(form, "EditPassword2"), Qt::Key_Escape);
        });
        EXPECT_FALSE(ShowSetPasswordDialog(nullptr, "t", password));
        EXPECT_EQ(password.View(), "");
    }
}

TEST_F(TPasswordDialogs, SetPasswordEnterOnTheFocusedCancelButtonCancels) {
    // Both fields match here, so the only reason for the false result is that the focused Cancel
    // button took the Return key.
    TSecretString password("left over");
    WhenModal([](QWidget* modal) {
        auto* form = AsForm<TPasswordDialog>(modal);
        TypeText(Named<QLineEdit>(form, "EditPassword1"), "same");
        TypeText(Named<QLineEdit>(form, "EditPassword2"), "same");
        Named<QPushButton>(form, "ButtonCancel")->setFocus();
        QTest::keyClick(Named<QPushButton>(form, "ButtonCancel"), Qt::Key_Return);
    });
    EXPECT_FALSE(ShowSetPasswordDialog(nullptr, "t", password));
    EXPECT_EQ(password.View(), "");
}

TEST_F(TPasswordDialogs, SetPasswordShowsTranslatedTexts) {
    TSecretString password;
    WhenModal([](QWidget* modal) {
        auto* form = AsForm<TPasswordDialog>(modal);
        EXPECT_EQ(form->windowTitle(), T("password.encrypt.title"));
        EXPECT_EQ(Named<QLabel>(form, "LabelPrompt1")->text(), T("password.encrypt.label1"));
        EXPECT_EQ(Named<QLabel>(form, "LabelPrompt2")->text(), T("password.encrypt.label2"));
        EXPECT_EQ(Named<QPushButton>(form, "ButtonOK")->text(), T("button.ok"));
        EXPECT_EQ(Named<QPushButton>(form, "ButtonCancel")->text(), T("button.cancel"));
        EXPECT_EQ(Named<QLineEdit>(form, "EditPassword1")->echoMode(), QLineEdit::Password);
        EXPECT_EQ(Named<QLineEdit>(form, "EditPassword2")->echoMode(), QLineEdit::Password);
        // This window is taller than the single-field prompt (216 against 152), which checks the
        // layout of the second field.
        EXPECT_EQ(form->size(), QSize(360, 216));
        TypeText(Named<QLineEdit>(form, "EditPassword1"), "abc");
        SaveWindowPicture(form, "password_set");
        QTest::mouseClick(Named<QPushButton>(form, "ButtonCancel"), Qt::LeftButton);
    });
    // Reached through the real seam, as the windows reach it.
    EXPECT_FALSE(Dialogs().AskNewPassword(nullptr, password));
}

// Without a request, PromptPassword shows the generic decrypt title and label.
TEST_F(TPasswordDialogs, RealPromptThroughTheSeamUsesTheDecryptTexts) {
    TSecretString password;
    WhenModal([](QWidget* modal) {
        auto* form = AsForm<TPasswordDialog>(modal);
        EXPECT_EQ(form->windowTitle(), T("password.decrypt.title"));
        EXPECT_EQ(Named<QLabel>(form, "LabelPrompt")->text(), T("password.decrypt.label"));
        TypeText(Named<QLineEdit>(form, "EditPassword"), "x");
        QTest::mouseClick(Named<QPushButton>(form, "ButtonOK"), Qt::LeftButton);
    });
    EXPECT_TRUE(Dialogs().PromptPassword(nullptr, password));
    EXPECT_EQ(password.View(), "x");
}

// The real prompt names the file and tries each password itself: a wrong one leaves it open with the error
// under the emptied field, the right one closes it.
TEST_F(TPasswordDialogs, RealPromptNamesTheFileAndStaysAfterAWrongPassword) {
    // Try returns std::nullopt when the password is accepted, or otherwise the error text the
    // dialog shows; FileName feeds the label.
    TPasswordRequest request;
    request.FileName = QStringLiteral("/somewhere/notes.lockleaf");
    std::vector<std::string> tried;
    // Each attempt is recorded, so the final check can prove that Try ran once per Return and in
    // typing order.
    request.Try = [&tried](const TSecretString& typed) -> std::optional<QString> {
        tried.emplace_back(typed.View());
        if (typed.View() == "right")
            return std::nullopt;
        return T("password.decrypt.wrong");
    };
    TSecretString password;
    WhenModal([](QWidget* modal) {
        auto* form = AsForm<TPasswordDialog>(modal);
        // The label names only the file's own name, "notes.lockleaf", not the directory it sits
        // in.
        EXPECT_EQ(Named<QLabel>(form, "LabelPrompt")->text(),
                  QString::fromStdString(TranslateFmt("password.decrypt.file", {"notes.lockleaf"})));
        // No error text is shown before the first attempt.
        EXPECT_EQ(form->ErrorText(), "");
        auto* field = Named<QLineEdit>(form, "EditPassword");
        TypeText(field, "wrong");
        QTest::keyClick(field, Qt::Key_Return);
        // After a wrong password the dialog must still be open; ASSERT stops the callback here if
        // it closed.
        ASSERT_TRUE(form->isVisible());
        EXPECT_EQ(form->ErrorText(), T("password.decrypt.wrong"));
        EXPECT_TRUE(Named<QLabel>(form, "LabelError")->isVisible());
        // After a rejected attempt the field is emptied and keeps the focus, so the next try can
        // be typed straight away.
        EXPECT_EQ(field->text(), "");
        EXPECT_EQ(QApplication::focusWidget(), field);
        SaveWindowPicture(form, "password_prompt_wrong");
        TypeText(field, "right");
        QTest::keyClick(field, Qt::Key_Return);
    });
    EXPECT_TRUE(Dialogs().PromptPassword(nullptr, password, request));
    // The dialog tried both passwords itself, so PromptPassword returns true without the caller
    // checking the password again.
    EXPECT_EQ(tried, (std::vector<std::string>{"wrong", "right"}));
}

// A new password shows its strength as it is typed, and the switch shows both fields in clear and masks them again.
TEST_F(TPasswordDialogs, SetPasswordShowsTheStrengthAndCanShowThePassword) {
    TSecretString password;
    WhenModal([](QWidget* modal) {
        auto* form = AsForm<TPasswordDialog>(modal);
        auto* first = Named<QLineEdit>(form, "EditPassword1");
        auto* second = Named<QLineEdit>(form, "EditPassword2");
        auto* strength = Named<QLabel>(form, "LabelStrength");
        auto* show = Named<QCheckBox>(form, "CheckShowPassword");
        EXPECT_EQ(show->text(), T("password.show"));
        // The strength label is empty until something is typed.
        EXPECT_EQ(strength->text(), "");
        TypeText(first, "password");
        EXPECT_EQ(strength->text().toStdString(),
                  TranslateFmt("password.strength", {"37", Translate("password.strength.weak")}));
        // The field is cleared so that the second figure rates only the long phrase.
        first->clear();
        TypeText(first, "correct horse battery staple");
        EXPECT_EQ(strength->text().toStdString(),
                  TranslateFmt("password.strength", {"164", Translate("password.strength.strong")}));
        // The click is placed 8 pixels from the checkbox's left edge and halfway down, so it lands
        // on the box itself.
        QTest::mouseClick(show, Qt::LeftButton, {}, QPoint(8, show->height() / 2));
        EXPECT_EQ(first->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(second->echoMode(), QLineEdit::Normal);
        SaveWindowPicture(form, "password_set_shown");
        // Unchecking in code must mask both fields again, which shows the masking follows the
        // checkbox state and not only clicks.
        show->setChecked(false);
        EXPECT_EQ(first->echoMode(), QLineEdit::Password);
        EXPECT_EQ(second->echoMode(), QLineEdit::Password);
        // The first field still holds the phrase, so the second one matching it lets Return
        // accept.
        TypeText(second, "correct horse battery staple");
        QTest::keyClick(second, Qt::Key_Return);
    });
    EXPECT_TRUE(ShowSetPasswordDialog(nullptr, "t", password));
    EXPECT_EQ(password.View(), "correct horse battery staple");
}

// An empty Title must produce StandardCaption for the kind. Each pressed button must map to the
// TMsgAnswer of the same name.
TEST_F(TPasswordDialogs, RealMessageBoxCaptionsAndAnswers) {
    struct Case {
        TMessage Message;
        QString ExpectedTitle;
        QMessageBox::StandardButton Press;
        TMsgAnswer Expected;
    };
    const Case cases[] = {
        {{TMsgKind::Error, "", "Broken", TMsgButtons::Ok},
         StandardCaption(TMsgKind::Error),
         QMessageBox::Ok,
         TMsgAnswer::Ok},
        {{TMsgKind::Warning, "Situation", "Body", TMsgButtons::Ok}, "Situation", QMessageBox::Ok, TMsgAnswer::Ok},
        {{TMsgKind::Confirmation, "Save?", "Unsaved", TMsgButtons::YesNoCancel},
         "Save?",
         QMessageBox::No,
         TMsgAnswer::No},
        {{TMsgKind::Confirmation, "", "Sure?", TMsgButtons::YesNo},
         StandardCaption(TMsgKind::Confirmation),
         QMessageBox::Yes,
         TMsgAnswer::Yes},
        {{TMsgKind::Confirmation, "Save?", "Unsaved", TMsgButtons::YesNoCancel},
         "Save?",
         QMessageBox::Cancel,
         TMsgAnswer::Cancel},
    };
    for (const Case& c : cases) {
        WhenModal([&c](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), c.ExpectedTitle);
            EXPECT_EQ(box->text(), c.Message.Text);
            if (c.Message.Buttons == TMsgButtons::YesNoCancel)
                SaveWindowPicture(box, "message_box");
            // button() returns null for a button the box lacks, so each case presses one that its
            // TMsgButtons set provides.
            box->button(c.Press)->click();
        });
        EXPECT_EQ(Dialogs().ShowMessage(nullptr, c.Message), c.Expected);
    }
    // These two captions are checked directly, since no case above shows an Information box and
    // only the titled Warning case appears.
    EXPECT_EQ(StandardCaption(TMsgKind::Information), "Information");
    EXPECT_EQ(StandardCaption(TMsgKind::Warning), "Warning");
}

// The request fields are, in order: title, filter string, default suffix and preset path.
TEST_F(TPasswordDialogs, RealFileDialogsFollowTheRequest) {
    QTemporaryDir dir;
    const QString chosen = dir.filePath("notes");
    WhenModal([&chosen](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Save it");
        // The ";;"-separated filter string becomes two separate name filters.
        EXPECT_EQ(dialog->nameFilters(), QStringList({"Text files (*.txt)", "All Files (*)"}));
        EXPECT_EQ(dialog->defaultSuffix(), "txt");
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        // Typed into the name field, as a user would.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(chosen);
        static_cast<QDialog*>(dialog)->accept();
    });
    const QString saved =
        Dialogs().SaveFileName(nullptr, {"Save it", "Text files (*.txt);;All Files (*)", "txt", QString()});
    // The default suffix is appended because the typed name has none: "notes" becomes "notes.txt".
    EXPECT_EQ(saved, chosen + ".txt");

    WhenModal([](QWidget* modal) {
        EXPECT_FALSE(modal->windowTitle().isEmpty()); // the standard title when none is given
        qobject_cast<QDialog*>(modal)->reject();
    });
    // A rejected dialog yields an empty QString.
    EXPECT_EQ(Dialogs().OpenFileName(nullptr, {"Open it", "All Files (*)", QString(), QString()}), QString());
}

TEST_F(TPasswordDialogs, RealInputBoxKeepsThePresetAndReturnsTheAnswer) {
    const bool accept[] = {true, false};
    for (bool ok : accept) {
        QString value = "preset";
        WhenModal([ok](QWidget* modal) {
            auto* input = qobject_cast<QInputDialog*>(modal);
            ASSERT_NE(input, nullptr);
            EXPECT_EQ(input->windowTitle(), "Rename");
            EXPECT_EQ(input->labelText(), "New title:");
            EXPECT_EQ(input->textValue(), "preset");
            input->setTextValue("changed");
            // The text is changed in both rounds, so the rejected round proves the change is not
            // written back.
            ok ? input->accept() : input->reject();
        });
        EXPECT_EQ(Dialogs().InputText(nullptr, "Rename", "New title:", value), ok);
        // The value is written only on accept; a rejection leaves "preset" in place.
        EXPECT_EQ(value, ok ? "changed" : "preset");
    }
}

TEST_F(TPasswordDialogs, RealSaveDialogStartsOnThePresetFile) {
    QTemporaryDir dir;
    const QString preset = dir.filePath("a.etf");
    WhenModal([&dir](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // canonicalFilePath resolves symbolic links, so the directories match even when the
        // temporary path is reached through a link.
        EXPECT_EQ(QFileInfo(dialog->directory().absolutePath()).canonicalFilePath(),
                  QFileInfo(dir.path()).canonicalFilePath());
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        // The preset path splits into the starting directory and the name field, which shows only
        // "a.etf".
        EXPECT_EQ(name->text(), "a.etf");
        dialog->reject();
    });
    // An empty title is allowed; rejecting the dialog returns an empty QString.
    EXPECT_EQ(Dialogs().SaveFileName(nullptr, {QString(), "All Files (*)", "txt", preset}), QString());
}
