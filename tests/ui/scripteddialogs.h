// A dialog seam for tests: answers come from queues filled by the test, and every question is recorded.
// A question with no scripted answer fails the test and is answered as cancelled.
#pragma once

#include "ui/udialogseam.h"

#include <QPrinter>
#include <QStringList>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

class TScriptedDialogs : public TDialogSeam {
public:
    std::deque<TMsgAnswer> MessageAnswers;
    std::deque<std::pair<bool, QString>> InputAnswers;
    std::deque<std::pair<bool, std::string>> PasswordAnswers;    // PromptPassword
    std::deque<std::pair<bool, std::string>> NewPasswordAnswers; // AskNewPassword
    std::deque<QString> OpenAnswers;
    std::deque<QString> SaveAnswers;
    std::deque<QStringList> OpenManyAnswers;
    std::deque<QString> FolderAnswers;
    std::deque<std::pair<bool, TExportChoice>> ExportAnswers;
    std::deque<std::pair<bool, TImportChoice>> ImportAnswers;
    std::deque<QString> PrinterAnswers; // the PDF file the printer writes; empty: cancelled
    std::deque<int> ChoiceAnswers;      // AskChoice: the index of the button pressed

    std::vector<TMessage> Messages;       // every box shown, in order
    std::vector<QString> Asked;           // a log of every question: "message", "input", "password", ...
    std::vector<TChoiceQuestion> Choices; // every AskChoice question, in order
    std::vector<QString> PasswordFiles;   // the file every password prompt named, in order
    std::vector<QString> PasswordErrors;  // every error a prompt showed inline after a password was tried

    TScriptedDialogs() : FBefore(SetDialogs(this)) {}
    ~TScriptedDialogs() override { SetDialogs(FBefore); }

    TMsgAnswer ShowMessage(QWidget*, const TMessage& message) override {
        Messages.push_back(message);
        Asked.push_back("message");
        if (MessageAnswers.empty()) {
            ADD_FAILURE() << "Unexpected message box: " << message.Title.toStdString() << " / "
                          << message.Text.toStdString();
            return TMsgAnswer::Cancel;
        }
        return pop(MessageAnswers);
    }
    bool InputText(QWidget*, const QString&, const QString&, QString& value) override {
        Asked.push_back("input");
        if (InputAnswers.empty()) {
            ADD_FAILURE() << "Unexpected input box";
            return false;
        }
        auto [ok, text] = pop(InputAnswers);
        if (ok)
            value = text;
        return ok;
    }
    using TDialogSeam::PromptPassword;
    // A prompt that tries its passwords takes scripted answers until one closes it or one is a Cancel.
    bool PromptPassword(QWidget*, TSecretString& password, const TPasswordRequest& request) override {
        PasswordFiles.push_back(request.FileName);
        while (true) {
            if (!answerPassword(PasswordAnswers, password, "password"))
                return false;
            if (!request.Try)
                return true;
            const std::optional<QString> error = request.Try(password);
            if (!error)
                return true;
            PasswordErrors.push_back(*error);
        }
    }
    bool AskNewPassword(QWidget*, TSecretString& password) override {
        return answerPassword(NewPasswordAnswers, password, "newpassword");
    }
    QString OpenFileName(QWidget*, const TFileDialogRequest&) override { return answerFile(OpenAnswers, "open"); }
    QString SaveFileName(QWidget*, const TFileDialogRequest&) override { return answerFile(SaveAnswers, "save"); }
    int AskChoice(QWidget*, const TChoiceQuestion& question) override {
        Choices.push_back(question);
        Asked.push_back("choice");
        if (ChoiceAnswers.empty()) {
            ADD_FAILURE() << "Unexpected question: " << question.Text.toStdString();
            return question.EscapeButton;
        }
        return pop(ChoiceAnswers);
    }

    QStringList OpenFileNames(QWidget*, const TFileDialogRequest&) override {
        return answer(OpenManyAnswers, "openmany", QStringList());
    }
    QString ExistingFolder(QWidget*, const QString&) override { return answer(FolderAnswers, "folder", QString()); }
    bool AskExport(QWidget*, bool, TExportChoice& choice) override {
        const auto [ok, chosen] = answer(ExportAnswers, "export", std::pair<bool, TExportChoice>{false, {}});
        if (ok)
            choice = chosen;
        return ok;
    }
    bool AskImport(QWidget*, bool, TImportChoice& choice) override {
        const auto [ok, chosen] = answer(ImportAnswers, "import", std::pair<bool, TImportChoice>{false, {}});
        if (ok)
            choice = chosen;
        return ok;
    }
    bool ChoosePrinter(QWidget*, QPrinter& printer) override;

    // Every scripted answer was used.
    [[nodiscard]] bool AllUsed() const {
        return MessageAnswers.empty() && InputAnswers.empty() && PasswordAnswers.empty() &&
               NewPasswordAnswers.empty() && OpenAnswers.empty() && SaveAnswers.empty() && OpenManyAnswers.empty() &&
               FolderAnswers.empty() && ExportAnswers.empty() && ImportAnswers.empty() && PrinterAnswers.empty() &&
               ChoiceAnswers.empty();
    }

private:
    TDialogSeam* FBefore; // put back when the script ends

    template <class T> T answer(std::deque<T>& q, const char* what, T cancelled) {
        Asked.push_back(what);
        if (q.empty()) {
            ADD_FAILURE() << "Unexpected " << what << " dialog";
            return cancelled;
        }
        return pop(q);
    }
    template <class T> static T pop(std::deque<T>& q) {
        T v = q.front();
        q.pop_front();
        return v;
    }
    bool answerPassword(std::deque<std::pair<bool, std::string>>& q, TSecretString& password, const char* what) {
        Asked.push_back(what);
        if (q.empty()) {
            ADD_FAILURE() << "Unexpected " << what << " dialog";
            return false;
        }
        auto [ok, pw] = pop(q);
        if (ok)
            password.Assign(pw);
        return ok;
    }
    QString answerFile(std::deque<QString>& q, const char* what) {
        Asked.push_back(what);
        if (q.empty()) {
            ADD_FAILURE() << "Unexpected " << what << " file dialog";
            return {};
        }
        return pop(q);
    }
};

// Prints into a PDF file, as a printer chosen in the dialog would print on paper.
inline bool TScriptedDialogs::ChoosePrinter(QWidget*, QPrinter& printer) {
    const QString file = answer(PrinterAnswers, "printer", QString());
    if (file.isEmpty())
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    return true;
}
