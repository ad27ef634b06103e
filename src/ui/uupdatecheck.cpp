/*
 * Looks for the updater program in the given program folder and starts it detached, passing it the
 * name updater.ini and the interface language. When the file is missing, systems other than
 * Windows get an information box saying that system packages bring new versions. Windows instead
 * gets an error box naming the path that was expected, shown with native separators. A start that
 * fails after the file was found is reported through ShowUnexpectedError, so the program keeps
 * running either way.
 */
#include "ui/uupdatecheck.h"

#include "lockleaf_version.h"
#include "settings/ulanguage.h"
#include "settings/usettings.h"
#include "ui/udialogseam.h"
#include "ui/utr.h"
#include "ui/uunexpectederror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <stdexcept>

QString UpdaterFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("updater.exe");
#else
    return QStringLiteral("updater");
#endif
}

void RunUpdateCheckIn(QWidget* owner, const QString& programDir) {
    // The trailing slash lets the file name be appended directly, and the same string is the
    // updater's working directory below.
    const QString dir = QDir(programDir).absolutePath() + QLatin1Char('/');
    const QString updater = dir + UpdaterFileName();
    if (!QFileInfo(updater).isFile()) {
#ifndef Q_OS_WIN
        // There is no updater on this platform: the system's packages bring new versions.
        Dialogs().ShowMessage(
            owner,
            {TMsgKind::Information, {}, Tr("menu.help.checkupdates.system", {LOCKLEAF_PRODUCT_NAME}), TMsgButtons::Ok});
        return;
#endif
        const std::string shown = QDir::toNativeSeparators(updater).toStdString();
        Dialogs().ShowMessage(owner, {TMsgKind::Error, Tr("dialog.error.title"),
                                      Tr("menu.help.checkupdates.notfound", {shown}), TMsgButtons::Ok});
        return;
    }
    // The stored language setting goes through ResolveLanguage before it is handed to the updater
    // as its second argument.
    const QString language = QString::fromStdString(ResolveLanguage(GetLanguage()));
    if (!QProcess::startDetached(updater, {QStringLiteral("updater.ini"), language}, dir))
        ShowUnexpectedError(owner,
                            std::runtime_error("Cannot start " + QDir::toNativeSeparators(updater).toStdString()));
}

void RunUpdateCheck(QWidget* owner) {
    RunUpdateCheckIn(owner, QCoreApplication::applicationDirPath());
}
