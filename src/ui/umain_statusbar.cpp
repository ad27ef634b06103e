// The status bar: whether the document is saved, modified, changed on disk or recovered; how many entries it
// holds; where the caret is.
#include "ui/umain.h"

#include "editor/usourceeditor.h"
#include "model/udatamodel.h"
#include "ui/utr.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

void TMainForm::CreateStatusBar() {
    StatusState = new QLabel(this);
    StatusEntries = new QLabel(this);
    StatusCaret = new QLabel(this);
    StatusState->setObjectName(QStringLiteral("StatusState"));
    StatusEntries->setObjectName(QStringLiteral("StatusEntries"));
    StatusCaret->setObjectName(QStringLiteral("StatusCaret"));
    for (QLabel* label : {StatusState, StatusEntries, StatusCaret}) {
        label->setContentsMargins(8, 0, 8, 0);
        statusBar()->addPermanentWidget(label);
    }
    connect(FEditor, &QsciScintilla::cursorPositionChanged, this, &TMainForm::EditorCaretMoved);
    EditorCaretMoved(0, 0);
    UpdateStatusBar();
}

void TMainForm::UpdateStatusBar() {
    // The bar above the editor stands for another program's change waiting for a decision.
    // A file no password opens has nothing to merge or reload: the bar only says so.
    if (FChangedBar != nullptr) {
        const bool changed = FSession->FileState() == TFileState::ChangedOnDisk;
        FChangedBar->setVisible(changed || FSession->FileState() == TFileState::UnreadableOnDisk);
        for (QWidget* button : {ButtonChangedMerge, ButtonChangedReload, ButtonChangedIgnore})
            button->setVisible(changed);
    }
    if (StatusState == nullptr)
        return;
    // An untitled document was never written anywhere: it is not "saved" until the first Save As.
    const char* state = FSession->IsModified()           ? "status.modified"
                        : FSession->FileName().isEmpty() ? "status.neversaved"
                                                         : "status.saved";
    if (FSession->FileState() == TFileState::ChangedOnDisk)
        state = "status.changedondisk";
    else if (FSession->FileState() == TFileState::UnreadableOnDisk)
        state = "status.unreadableondisk";
    else if (FSession->FileState() == TFileState::Recovered && FSession->IsModified())
        state = "status.recovered";
    // catalogue-keys: status.saved status.neversaved status.modified status.changedondisk status.recovered
    // catalogue-keys: status.unreadableondisk
    StatusState->setText(Tr(state));
    const int entries = Model().EntryCount();
    // catalogue-keys: status.entries status.entries.one
    StatusEntries->setText(Tr(entries == 1 ? "status.entries.one" : "status.entries", {std::to_string(entries)}));
}

void TMainForm::EditorCaretMoved(int line, int index) {
    StatusCaret->setText(Tr("status.caret", {std::to_string(line + 1), std::to_string(index + 1)}));
}
