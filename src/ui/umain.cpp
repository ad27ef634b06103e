#include "ui/umain.h"

#include "core/ufreedmemorywipe.h"
#include "editor/usourceeditor.h"
#include "lockleaf_version.h"
#include "model/udatamodel.h"
#include "settings/ulanguage.h"
#include "settings/umessages.h"
#include "settings/usettings.h"
#include "tools/umodeltexts.h"
#include "ui/uentrytreemodel.h"
#include "ui/umain_treewidget.h"
#include "ui/utoolkittranslations.h"
#include "ui/utr.h"
#include "ui/uunexpectederror.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace {

const QString ProductName = QStringLiteral(LOCKLEAF_PRODUCT_NAME);

} // namespace

TMainForm::TMainForm(const QStringList& arguments, QWidget* parent) : QMainWindow(parent) {
    // The window shows note text through libraries that copy it and free the copies unwiped.
    WipeFreedHeapBlocks();
    setWindowTitle(ProductName);
    CreateClientArea();
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateTreePopupMenu();
    CreateViewCommands();
    CreateTreeKeys();

    resize(1100, 850);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centred, but never with the title bar above a screen smaller than the window.
        const QRect area = screen->availableGeometry();
        const QPoint centred = area.center() - rect().center();
        move(std::max(centred.x(), area.left()), std::max(centred.y(), area.top()));
    }

    // The first read of the settings creates their file; when that write fails, the defaults stay in memory.
    RunReportingErrors([] { (void)GetLanguage(); });
    LoadMessages(ResolveLanguage(GetLanguage()));
    InstallToolkitTranslations(ResolveLanguage(GetLanguage()));
    FSession = new TDocumentSession(CatalogueModelTexts(), this);
    FSession->SetWaiter([this](const std::function<bool()>& done) { WaitForWork(done); });
    connect(FSession, &TDocumentSession::Idle, this, [this] {
        if (std::exchange(FCloseAfterWork, false))
            QTimer::singleShot(0, this, &QWidget::close);
    });
    ConnectSession();
    CreateSpelling();
    ConnectPreview();
    CreateAttachments();
    CreateLock(); // reads its setting after the first read above has reported a settings file it cannot write
    ApplyTranslations();
    ApplyViewSettings();
    RunReportingErrors([this] { BuildRecentMenu(); });
    RebuildTree();
    SelectFirstEntry(false);
    UpdateTitle();
    CreateRecoveryKeeper();
    CreateFileWatcher();
    CreateStatusBar();

    OpenAtStart(arguments);
}

void TMainForm::OpenAtStart(const QStringList& arguments) {
    // Made absolute, as the title and the recent list must name the file wherever the program runs next.
    if (!arguments.isEmpty() && !arguments.constFirst().isEmpty()) {
        const QFileInfo named(arguments.constFirst());
        if (named.isFile())
            OpenDocument(named.absoluteFilePath());
        // A name not taken yet in a folder that exists is where the new notebook is to be saved: nothing is
        // created before the user saves.
        else if (!named.exists() && !named.isSymLink() && named.absoluteDir().exists())
            FSession->NewAt(named.absoluteFilePath());
        return;
    }
    bool reopen = false;
    RunReportingErrors([&reopen] { reopen = GetReopenLast(); });
    if (!reopen)
        return;
    // The recent list names the most recent document first; one that has gone since is not looked for.
    std::vector<std::string> recent;
    RunReportingErrors([&recent] { recent = GetRecentFiles(); });
    if (!recent.empty() && QFileInfo(QString::fromStdString(recent.front())).isFile())
        OpenDocument(QString::fromStdString(recent.front()));
}

TMainForm::~TMainForm() {
    // Let go while this window is whole: the view would report its emptied selection to it.
    disconnect(FTreeView->selectionModel(), nullptr, this, nullptr);
    FTreeView->SetEntryModel(nullptr);
    delete FTreeModel;
}

void TMainForm::UpdateTitle() {
    const QString& fileName = FSession->FileName();
    const QString name = fileName.isEmpty() ? Tr("window.title.untitled") : QFileInfo(fileName).fileName();
    // "[*]" in a title is the toolkit's placeholder for the modified mark; doubled, it shows as written.
    QString caption =
        QString(name).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")) + QStringLiteral(" - ") + ProductName;
    if (FSession->IsModified())
        caption += QStringLiteral(" *");
    setWindowTitle(caption);
    UpdateRevertAction();
    UpdateStatusBar();
}

void TMainForm::MarkModified() {
    const bool wasModified = FSession->IsModified();
    // Counted every time: the recovery copy is written again only after a change.
    FSession->MarkModified(); // the title follows the first
    if (wasModified)
        UpdateStatusBar(); // the number of entries may have changed
}

void TMainForm::RunCommand(void (TMainForm::*handler)()) {
    const TDocumentSession::TBusy busy(*FSession);
    try {
        (this->*handler)();
    } catch (const std::exception& error) {
        ShowUnexpectedError(this, error);
    }
}

void TMainForm::RunCommand(const std::function<void()>& command) {
    const TDocumentSession::TBusy busy(*FSession);
    try {
        command();
    } catch (const std::exception& error) {
        ShowUnexpectedError(this, error);
    }
}

void TMainForm::RunReportingErrors(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& error) {
        ShowUnexpectedError(this, error);
    }
}

void TMainForm::WaitForWork(const std::function<bool()>& done) {
    if (done())
        return;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    bool shown = false;
    QTimer progress;
    progress.setSingleShot(true);
    connect(&progress, &QTimer::timeout, this, [&] {
        shown = true;
        statusBar()->showMessage(Tr("status.working"));
        QApplication::setOverrideCursor(Qt::BusyCursor);
    });
    poll.start();
    progress.start(300);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (shown) {
        QApplication::restoreOverrideCursor();
        statusBar()->clearMessage();
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // The desktop's close comes also while the window waits for a save or a lock: it is answered once that is
    // done.
    if (FSession->IsWorking()) {
        FCloseAfterWork = true;
        event->ignore();
        return;
    }
    if (FormCloseQuery()) {
        event->accept();
        FOpenedAttachments.Close(); // the copies handed to other programs go with the window
    } else
        event->ignore();
}
