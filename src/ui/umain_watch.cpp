// Watching the open document's file: another program's change reloads an unchanged window in place, and
// shows a bar above the editor when the window holds changes of its own.
#include "ui/umain.h"

#include "editor/usourceeditor.h"
#include "model/udatamodel.h"
#include "model/udocumentstore.h"
#include "model/uentryplace.h"
#include "tools/umodeltexts.h"
#include "ui/umain_treewidget.h"
#include "ui/utr.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <exception>
#include <set>
#include <utility>

namespace {

// Long enough for a sync tool's write, rename and touch to arrive as one change.
constexpr int WatchDelayMs = 300;
constexpr int StatusMessageMs = 8000;
} // namespace

void TMainForm::CreateChangedBar(QWidget* parent) {
    FChangedBar = new QWidget(parent);
    FChangedBar->setObjectName(QStringLiteral("FChangedBar"));
    FChangedBar->setAutoFillBackground(true);
    QPalette palette = FChangedBar->palette();
    palette.setColor(QPalette::Window, QColor(0xff, 0xf4, 0xc4));
    palette.setColor(QPalette::WindowText, Qt::black);
    FChangedBar->setPalette(palette);
    auto* row = new QHBoxLayout(FChangedBar);
    row->setContentsMargins(8, 4, 8, 4);
    LabelChanged = new QLabel(FChangedBar);
    LabelChanged->setWordWrap(true);
    ButtonChangedMerge = new QPushButton(FChangedBar);
    ButtonChangedReload = new QPushButton(FChangedBar);
    ButtonChangedIgnore = new QPushButton(FChangedBar);
    row->addWidget(LabelChanged, 1);
    for (QPushButton* button : {ButtonChangedMerge, ButtonChangedReload, ButtonChangedIgnore})
        row->addWidget(button);
    const std::pair<QWidget*, const char*> names[] = {{LabelChanged, "LabelChanged"},
                                                      {ButtonChangedMerge, "ButtonChangedMerge"},
                                                      {ButtonChangedReload, "ButtonChangedReload"},
                                                      {ButtonChangedIgnore, "ButtonChangedIgnore"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(QString::fromLatin1(name));
    connect(ButtonChangedMerge, &QPushButton::clicked, this, &TMainForm::ChangedBarMerge);
    connect(ButtonChangedReload, &QPushButton::clicked, this, &TMainForm::ChangedBarReload);
    connect(ButtonChangedIgnore, &QPushButton::clicked, this, &TMainForm::ChangedBarIgnore);
    FChangedBar->hide();
}

void TMainForm::CreateFileWatcher() {
    FWatcher = new QFileSystemWatcher(this);
    FWatchDelay = new QTimer(this);
    FWatchDelay->setSingleShot(true);
    FWatchDelay->setInterval(WatchDelayMs);
    connect(FWatcher, &QFileSystemWatcher::fileChanged, FWatchDelay, qOverload<>(&QTimer::start));
    connect(FWatcher, &QFileSystemWatcher::directoryChanged, FWatchDelay, qOverload<>(&QTimer::start));
    connect(FWatchDelay, &QTimer::timeout, this, [this] {
        WatchFile();
        CheckFileOnDisk();
    });
    WatchFile();
}

void TMainForm::WatchFile() {
    if (FWatcher == nullptr)
        return;
    if (FWatchedFile != FFileName) {
        if (!FWatcher->files().isEmpty())
            FWatcher->removePaths(FWatcher->files());
        if (!FWatcher->directories().isEmpty())
            FWatcher->removePaths(FWatcher->directories());
        FWatchedFile = FFileName;
        if (!FFileName.isEmpty())
            FWatcher->addPath(QFileInfo(FFileName).absolutePath());
    }
    // A file replaced by a rename is a new file: the watch on the old one has ended with it.
    if (!FFileName.isEmpty() && !FWatcher->files().contains(FFileName) && QFileInfo::exists(FFileName))
        FWatcher->addPath(FFileName);
}

void TMainForm::CheckFileOnDisk() {
    // A locked window has no tree to compare or reload: it looks again once unlocked.
    if (FCheckingDisk || IsLocked() || FFileName.isEmpty() || !FDiskVersion.Exists)
        return;
    TDiskVersion now;
    try {
        now = ReadDiskVersion(FFileName.toStdString());
    } catch (const std::exception&) {
        return; // being written right now, say; the next event looks again
    }
    if (!now.Exists || now.SameContent(FDiskVersion) || now.SameContent(FIgnoredVersion))
        return;
    if (!FModified) {
        FCheckingDisk = true;
        const bool reloaded = ReloadFromDisk();
        FCheckingDisk = false;
        if (!reloaded)
            FIgnoredVersion = now; // asked once: the same version is not asked about again
        else
            statusBar()->showMessage(Tr("status.reloaded", {QFileInfo(FFileName).fileName().toStdString()}),
                                     StatusMessageMs);
        return;
    }
    LabelChanged->setText(Tr("changedbar.message"));
    ButtonChangedMerge->setText(Tr("changedbar.merge"));
    ButtonChangedReload->setText(Tr("changedbar.reload"));
    ButtonChangedIgnore->setText(Tr("changedbar.ignore"));
    FChangedBar->show();
    FFileState = TFileState::ChangedOnDisk;
    UpdateStatusBar();
}

bool TMainForm::ReloadFromDisk() {
    TDataModel theirs{CatalogueModelTexts()};
    const std::optional<TDiskVersion> read = ReadOtherWriter(FFileName.toStdString(), theirs);
    if (!read)
        return false;
    const TDiskVersion version = *read;

    // What the user was looking at, by titles.
    const TEntryTreeNode* current = CurrentNode();
    const TEntryPlace selected = current != nullptr ? PlaceOf(*current) : TEntryPlace{};
    std::set<TEntryPlace> expanded;
    for (QTreeWidgetItemIterator it(FTreeView); *it != nullptr; ++it)
        if (const TEntryTreeNode* entry = (*it)->isExpanded() ? FTreeView->EntryOf(*it) : nullptr)
            expanded.insert(PlaceOf(*entry));
    int line = 0;
    int index = 0;
    FEditor->getCursorPosition(&line, &index);
    const int firstLine = FEditor->firstVisibleLine();

    FModel->RootNode = theirs.RootNode->CloneSubtree();
    SetPassword(theirs.Password.Text());
    FBaseTree = std::move(theirs.RootNode);
    FDiskVersion = version;
    FModified = false;
    RebuildTree();
    for (QTreeWidgetItemIterator it(FTreeView); *it != nullptr; ++it)
        if (const TEntryTreeNode* entry = FTreeView->EntryOf(*it))
            (*it)->setExpanded(expanded.count(PlaceOf(*entry)) != 0);
    if (TEntryTreeNode* again = FindPlace(*FModel->RootNode, selected)) {
        SelectEntry(again, false);
        FEditor->setCursorPosition(line, index);
        FEditor->setFirstVisibleLine(firstLine);
    } else {
        SelectFirstEntry(false);
    }
    FEditor->MarkSaved();
    ForgetRecovery(FFileName);
    CloseChangedBar();
    UpdateTitle();
    return true;
}

void TMainForm::CloseChangedBar() {
    FChangedBar->hide();
    FFileState = TFileState::Normal;
    UpdateStatusBar();
}

void TMainForm::ChangedBarMerge() {
    FCheckingDisk = true;
    if (MergeFileIntoWindow(FFileName))
        CloseChangedBar();
    FCheckingDisk = false;
}

void TMainForm::ChangedBarReload() {
    FCheckingDisk = true;
    (void)ReloadFromDisk();
    FCheckingDisk = false;
}

void TMainForm::ChangedBarIgnore() {
    try {
        FIgnoredVersion = ReadDiskVersion(FFileName.toStdString());
    } catch (const std::exception&) {
        FIgnoredVersion = {};
    }
    CloseChangedBar();
}
