// Shared by the session tests: an application object for the signals and timers, settings and recovery copies
// in a folder of the test's own, the catalogue's model texts and documents written by "another program".
#pragma once

#include "model/udatamodel.h"
#include "session/udocumentsession.h"
#include "settings/umessages.h"
#include "settings/usettings.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

inline const std::string SessionPassword = "correct horse";

class TSessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "test_session";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
        SetLanguageDir(LOCKLEAF_SOURCE_DIR "/lang/");
    }

    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        setenv("XDG_CONFIG_HOME", Dir.filePath(QStringLiteral("config")).toLocal8Bit().constData(), 1);
        setenv("XDG_STATE_HOME", Dir.filePath(QStringLiteral("state")).toLocal8Bit().constData(), 1);
        ResetSettings();
    }

    void TearDown() override { ResetSettings(); }

    [[nodiscard]] static TModelTexts Texts() {
        return {Translate("tree.rootnode"), Translate("tree.defaultnode"), Translate("tree.defaultcontent")};
    }

    [[nodiscard]] QString PathOf(const char* name) const { return Dir.filePath(QString::fromLatin1(name)); }

    // A document written without the session: top-level entries titled by titles, each with text "text of T".
    static void WriteDocumentFile(const QString& path, const std::vector<std::string>& titles,
                                  const std::string& password = SessionPassword) {
        TDataModel model{Texts()};
        model.RootNode()->Children.clear();
        for (const std::string& title : titles)
            model.AddNode(nullptr, title)->Content = "text of " + title;
        model.SetPassword(password);
        model.SaveToFile(path.toStdString());
    }

    // "title|text;" for every top-level entry.
    static std::string Dump(const TEntryTreeNode& root) {
        std::string out;
        for (const auto& child : root.Children)
            out += child->Title + '|' + child->Content + ';';
        return out;
    }

    static void OpenWith(TDocumentSession& session, const QString& path,
                         const std::string& password = SessionPassword) {
        session.Open(path, TSecretString(password));
    }

    QTemporaryDir Dir;
};
