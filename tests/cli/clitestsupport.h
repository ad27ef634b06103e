// A scratch folder with password files and small helpers shared by the kv-lockleaf-cli process tests.
#pragma once

#include "cliprocess.h"
#include "model/udatamodel.h"
#include "settings/umessages.h"
#include "tools/umodeltexts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

inline constexpr const char* CorrectPassword = "correct horse";
inline constexpr const char* NewPassword = "new battery";
inline constexpr const char* TagMismatch = "Decryption failed: wrong password or corrupted data (tag mismatch)";

class TCliTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SetLanguageDir(LOCKLEAF_SOURCE_DIR "/lang");
        LoadMessages("en");
    }

    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        WriteFile("pw", std::string(CorrectPassword) + "\n");
        // A password file saved by a Windows editor: the line break is CR LF.
        WriteFile("npw", std::string(NewPassword) + "\r\n");
        WriteFile("wrong", "not the password\n");
    }

    [[nodiscard]] QString Dir() const { return FDir.path(); }
    [[nodiscard]] std::string Path(const QString& name) const { return (FDir.path() + '/' + name).toStdString(); }
    [[nodiscard]] bool Exists(const QString& name) const { return QFile::exists(FDir.path() + '/' + name); }

    void WriteFile(const QString& name, const std::string& bytes) const {
        QFile file(FDir.path() + '/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    [[nodiscard]] std::string ReadFile(const QString& name) const {
        QFile file(FDir.path() + '/' + name);
        if (!file.open(QIODevice::ReadOnly))
            return "<missing>";
        const QByteArray bytes = file.readAll();
        return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }

    [[nodiscard]] TCliRun Run(const QStringList& args, const QByteArray& input = {}) const {
        return RunCliProcess(args, FDir.path(), input);
    }

    // Saves the tree of model with the window's own save code under CorrectPassword.
    void SaveWithWindowCode(TDataModel& model, const QString& name) const {
        model.SetPassword(CorrectPassword);
        model.SaveToFile(Path(name));
    }

    // Opens a document with the window's own load code.
    [[nodiscard]] std::string LoadWithWindowCode(const QString& name, const std::string& password) const {
        TDataModel model{CatalogueModelTexts()};
        model.SetPassword(password);
        model.LoadFromFile(Path(name));
        return DumpTree(*model.RootNode());
    }

    // "[title|content{attachment=bytes} children...]" for every child of node, in order.
    [[nodiscard]] static std::string DumpTree(const TEntryTreeNode& node) {
        std::string out;
        for (const auto& child : node.Children) {
            out += '[' + child->Title + '|' + child->Content;
            for (const TAttachment& attachment : child->Attachments)
                out += '{' + attachment.Name + '=' + std::string(attachment.View()) + '}';
            out += DumpTree(*child) + ']';
        }
        return out;
    }

private:
    QTemporaryDir FDir;
};
