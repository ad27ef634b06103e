#include "lockleaf_version.h"
#include "test_tools_support.h"

#include "scripteddialogs.h"
#include "settings/ulanguage.h"
#include "ui/uupdatecheck.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A program folder of its own with a stand-in updater that notes its working folder and arguments.
class TUpdateCheck : public TToolWindowTest {
protected:
    // The temporary folder is removed when the fixture ends, so no test sees another's updater or
    // log.
    QTemporaryDir FProgramDir;

    QString Log() const { return FProgramDir.filePath("updater.log"); }

    void PlaceUpdater(bool executable) {
        QFile script(FProgramDir.filePath(UpdaterFileName()));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Each run appends one line, "folder|first argument|second argument|argument count", so
        // repeated starts pile up in the log.
        script.write("#!/bin/sh\necho \"$(pwd)|$1|$2|$#\" >> updater.log\n");
        script.close();
        QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            perms |= QFile::ExeOwner;
        // Without ExeOwner the script cannot be started, which the not-starting test relies on.
        script.setPermissions(perms);
    }

    // Waits until the stand-in updater has written the expected number of lines.
    QStringList WaitForLines(int count) const {
        // Rereads the whole log every 20 ms for up to 5 seconds; on timeout it returns the lines
        // found so far, so the caller's size check reports the shortfall.
        QDeadlineTimer deadline(5000);
        QStringList lines;
        while (!deadline.hasExpired()) {
            QFile log(Log());
            if (log.open(QIODevice::ReadOnly)) {
                lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
                if (lines.size() >= count)
                    break;
            }
            QTest::qWait(20);
        }
        return lines;
    }
};

} // namespace

TEST_F(TUpdateCheck, MissingUpdaterIsReportedWithItsFullPath) {
#ifndef Q_OS_WIN
    // GTEST_SKIP returns from the test, so the rest runs only on Windows.
    GTEST_SKIP() << "only Windows has an updater; elsewhere the system's packages bring updates";
#endif
    TScriptedDialogs script;
    script.MessageAnswers = {TMsgAnswer::Ok};
    RunUpdateCheckIn(nullptr, FProgramDir.path());
    ASSERT_EQ(script.Messages.size(), 1u);
    // The message shows the path with native separators.
    const QString path = QDir::toNativeSeparators(FProgramDir.filePath(UpdaterFileName()));
    EXPECT_EQ(script.Messages[0].Kind, TMsgKind::Error);
    EXPECT_EQ(script.Messages[0].Text,
              QString::fromStdString(TranslateFmt("menu.help.checkupdates.notfound", {path.toStdString()})));
    EXPECT_EQ(script.Messages[0].Title, T("dialog.error.title"));
    // No log means no updater was run.
    EXPECT_FALSE(QFile::exists(Log()));
}

TEST_F(TUpdateCheck, WithoutAnUpdaterTheSystemsPackagesAreNamedInsteadOfAnError) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows has an updater of its own";
#endif
    TScriptedDialogs script;
    script.MessageAnswers = {TMsgAnswer::Ok};
    RunUpdateCheckIn(nullptr, FProgramDir.path());
    ASSERT_EQ(script.Messages.size(), 1u);
    EXPECT_EQ(script.Messages[0].Kind, TMsgKind::Information);
    EXPECT_EQ(script.Messages[0].Text,
              QString::fromStdString(TranslateFmt("menu.help.checkupdates.system", {LOCKLEAF_PRODUCT_NAME})));
    EXPECT_FALSE(QFile::exists(Log()));
}

TEST_F(TUpdateCheck, StartsTheUpdaterInItsFolderWithTheResolvedLanguage) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the stand-in updater is a shell script";
#endif
    PlaceUpdater(true);
    const std::string settings[] = {"en", "de", "system"};
    int started = 0;
    for (const std::string& setting : settings) {
        SetLanguage(setting);
        RunUpdateCheckIn(nullptr, FProgramDir.path());
        // The log keeps earlier runs, so after the n-th setting n lines are expected and only the
        // last is compared.
        ++started;
        const QStringList lines = WaitForLines(started);
        ASSERT_EQ(lines.size(), started) << setting;
        // The folder is compared in canonical form, so symbolic links in the temporary path do not
        // break the match; for "de" the line reads like "/tmp/abc|updater.ini|de|2".
        const QString expected = QFileInfo(FProgramDir.path()).canonicalFilePath() + "|updater.ini|" +
                                 QString::fromStdString(ResolveLanguage(setting)) + "|2";
        EXPECT_EQ(lines.last(), expected);
    }
}

TEST_F(TUpdateCheck, AnUpdaterThatCannotStartIsReported) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "execute permissions are a POSIX matter";
#endif
    PlaceUpdater(false);
    TScriptedDialogs script;
    script.MessageAnswers = {TMsgAnswer::Ok};
    RunUpdateCheckIn(nullptr, FProgramDir.path());
    ASSERT_EQ(script.Messages.size(), 1u);
    EXPECT_EQ(script.Messages[0].Kind, TMsgKind::Error);
    // Only the file name is required in the text, not its wording.
    EXPECT_TRUE(script.Messages[0].Text.contains(UpdaterFileName()));
}
