// The recent-files submenu of the File menu.
#include "ui/umain.h"

#include "settings/usettings.h"
#include "ui/utr.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace {

// The file-name part, with "&" doubled so that the menu shows it literally
// instead of as an accelerator.
QString RecentCaption(const QString& path) {
    QString caption = QFileInfo(path).fileName();
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return caption;
}

} // namespace

void TMainForm::BuildRecentMenu() {
    // Read first: when cleaning the list fails to write the settings, the menu keeps its items.
    const std::vector<std::string> recent = GetRecentFiles();
    // Items are freed later: the menu is rebuilt from inside a click on one of
    // them.
    for (QAction* item : MenuFileRecent->actions()) {
        MenuFileRecent->removeAction(item);
        item->deleteLater();
    }
    if (recent.empty()) {
        MenuFileRecent->addAction(Tr("menu.file.recent.empty"))->setEnabled(false);
        return;
    }
    for (const std::string& file : recent) {
        const QString path = QString::fromStdString(file);
        QAction* item = MenuFileRecent->addAction(RecentCaption(path));
        // The hint holds the full path, and it is what a click opens.
        item->setToolTip(path);
        item->setStatusTip(path);
        connect(item, &QAction::triggered, this, [this, item] {
            const TDocumentSession::TBusy busy(*FSession);
            RecentFileClick(item);
        });
    }
    MenuFileRecent->addSeparator();
    connect(MenuFileRecent->addAction(Tr("menu.file.recent.clear")), &QAction::triggered, this,
            &TMainForm::ClearRecentClick);
}

void TMainForm::RecentFileClick(QAction* item) {
    const QString path = item->statusTip();
    if (!QFileInfo(path).isFile()) {
        const std::string name = QFileInfo(path).fileName().toStdString();
        Dialogs().ShowMessage(this, {TMsgKind::Error, Tr("dialog.error.title"), Tr("menu.file.recent.notfound", {name}),
                                     TMsgButtons::Ok});
        RunReportingErrors([this] { BuildRecentMenu(); });
        return;
    }
    if (QuerySaveChanges() == TMsgAnswer::Cancel)
        return;
    OpenDocument(path);
}

void TMainForm::ClearRecentClick() {
    // A list that could not be written is empty in memory all the same, and the menu shows it so.
    RunReportingErrors([] { ClearRecentFiles(); });
    RunReportingErrors([this] { BuildRecentMenu(); });
}
