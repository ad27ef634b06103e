// Watching the open document's file: another program's change reloads an unchanged window in place, and
// shows a bar above the editor when the window holds changes of its own.
#include "ui/umain.h"

#include "model/udocumentio.h"
#include "session/udiskwatch.h"
#include "ui/utr.h"
#include "ui/uunexpectederror.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include <exception>

namespace {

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
    connect(ButtonChangedMerge, &QPushButton::clicked, this, [this] { RunCommand(&TMainForm::ChangedBarMerge); });
    connect(ButtonChangedReload, &QPushButton::clicked, this, [this] { RunCommand(&TMainForm::ChangedBarReload); });
    connect(ButtonChangedIgnore, &QPushButton::clicked, this, [this] { RunCommand(&TMainForm::ChangedBarIgnore); });
    FChangedBar->hide();
}

void TMainForm::CreateFileWatcher() {
    // No look while a modal window is open: it runs the event loop in the middle of a command, which may hold
    // on to the tree or ask about this very file.
    FDiskWatch = new TDiskWatch(
        *FSession, [] { return QApplication::activeModalWidget() != nullptr; }, this);
    connect(FDiskWatch, &TDiskWatch::Look, this, [this] {
        // The look itself must not count as a command in progress, which it would wait for.
        try {
            CheckFileOnDisk();
        } catch (const std::exception& error) {
            ShowUnexpectedError(this, error);
        }
    });
}

void TMainForm::CheckFileOnDisk() {
    if (!FDiskWatch->MayLookNow())
        return;
    // A locked window has no tree to compare or reload: it looks again once unlocked.
    if (FSession->CheckDisk() == TDocumentSession::TDiskCheck::Unchanged)
        return;
    // Bytes without a whole armour (rubbish, nothing, a write still under way) are no other password's document:
    // nothing to ask a password for, nothing to merge. A write that completes later is looked at again.
    if (!LooksLikeWholeDocument(FSession->FileName().toStdString())) {
        ShowUnreadableOnDisk();
        return;
    }
    if (!FSession->IsModified()) {
        bool unreadable = false;
        if (ReloadFromDisk(&unreadable))
            statusBar()->showMessage(Tr("status.reloaded", {QFileInfo(FSession->FileName()).fileName().toStdString()}),
                                     StatusMessageMs);
        else if (unreadable)
            ShowUnreadableOnDisk();
        else
            FSession->IgnoreDiskVersion(); // asked once: the same version is not asked about again
        return;
    }
    LabelChanged->setText(Tr("changedbar.message"));
    ButtonChangedMerge->setText(Tr("changedbar.merge"));
    ButtonChangedReload->setText(Tr("changedbar.reload"));
    ButtonChangedIgnore->setText(Tr("changedbar.ignore"));
    FSession->SetFileState(TFileState::ChangedOnDisk);
}

bool TMainForm::ReloadFromDisk(bool* unreadable) {
    const TDocumentSession::TBusy busy(*FSession);
    std::optional<TOtherVersion> theirs = ReadOtherWriter(FSession->FileName().toStdString(), unreadable);
    if (!theirs)
        return false;
    FSession->Reload(std::move(*theirs));
    return true;
}

void TMainForm::ShowUnreadableOnDisk() {
    // Reported once: only another write by the other program is looked at again.
    FSession->IgnoreDiskVersion();
    LabelChanged->setText(Tr("changedbar.unreadable"));
    FSession->SetFileState(TFileState::UnreadableOnDisk);
}

void TMainForm::CloseChangedBar() {
    FSession->SetFileState(TFileState::Normal);
}

void TMainForm::ChangedBarMerge() {
    if (MergeFileIntoWindow(FSession->FileName()))
        CloseChangedBar();
}

void TMainForm::ChangedBarReload() {
    (void)ReloadFromDisk();
}

void TMainForm::ChangedBarIgnore() {
    FSession->IgnoreDiskVersion();
    CloseChangedBar();
}
