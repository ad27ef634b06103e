// The View menu (preview, word wrap, line numbers, zoom), the editing commands of the Edit menu and the find bar.
#include "ui/umain.h"

#include "editor/ueditorfont.h"
#include "editor/ueditorgutter.h"
#include "editor/usourceeditor.h"
#include "settings/usettings.h"
#include "ui/uattachmentstrip.h"
#include "ui/ufindbar.h"
#include "ui/upreviewpane.h"
#include "ui/uspelling.h"
#include "ui/utr.h"

#include <QAction>
#include <QFontInfo>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>

namespace {

constexpr char PreviewSetting[] = "view.preview";
constexpr char PreviewWidthSetting[] = "view.preview.width";
constexpr char WordWrapSetting[] = "view.wordwrap";
constexpr char LineNumbersSetting[] = "view.linenumbers";
constexpr int DefaultPreviewWidth = 360;
constexpr int MinimumPreviewWidth = 80;
constexpr int StatusMessageMs = 8000;

} // namespace

void TMainForm::CreateViewCommands() {
    connect(FEditor, &QsciScintilla::textChanged, this, &TMainForm::UpdatePreview);
    connect(FEditor->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        const int maximum = FEditor->verticalScrollBar()->maximum();
        if (FPreview->isVisible())
            FPreview->FollowScroll(maximum > 0 ? static_cast<double>(value) / maximum : 0.0);
    });
    // Dragging the splitter moves it many times a second; the width is written once it rests.
    auto* saveWidth = new QTimer(this);
    saveWidth->setSingleShot(true);
    saveWidth->setInterval(1000);
    connect(saveWidth, &QTimer::timeout, this, &TMainForm::SavePreviewWidth);
    connect(FSplitter, &QSplitter::splitterMoved, saveWidth, qOverload<>(&QTimer::start));
}

void TMainForm::CreateSpelling() {
    FSpelling = new TSpelling(*FEditor, *FSession, this,
                              [this](const QString& text) { statusBar()->showMessage(text, StatusMessageMs); });
    FSpelling->setObjectName(QStringLiteral("FSpelling"));
    FSpelling->AddToMenu(*MenuView);
    connect(FSession, &TDocumentSession::Sealed, FSpelling, &TSpelling::Lock);
    connect(FSession, &TDocumentSession::Unsealed, FSpelling, &TSpelling::Unlock);
    connect(FSession, &TDocumentSession::TreeReplaced, FSpelling, &TSpelling::DocumentChanged);
}

void TMainForm::ConnectPreview() {
    FPreview->SetSession(*FSession);
    connect(FPreview, &TPreviewPane::AttachmentClicked, this, &TMainForm::SaveAttachmentAs);
}

void TMainForm::ApplyViewTranslations() {
    MenuView->setTitle(Tr("menu.view"));
    FSpelling->ApplyTranslations();
    FFindBar->ApplyTranslations();
}

// The toggles as the user left them; a settings file that cannot be read gives the defaults.
void TMainForm::ApplyViewSettings() {
    FSpelling->ApplySettings();
    ActionWordWrap->setChecked(GetBoolSetting(WordWrapSetting, true));
    ActionLineNumbers->setChecked(GetBoolSetting(LineNumbersSetting, true));
    ActionPreview->setChecked(GetBoolSetting(PreviewSetting, false));
    FEditor->setWrapMode(ActionWordWrap->isChecked() ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    ShowLineNumbers(*FEditor, ActionLineNumbers->isChecked());
    // The preview's width is taken from the editor's, never from the tree's. At start-up the window is not
    // shown yet, so "shown" here means not hidden: asking isVisible() would leave the pane at the splitter's
    // minimum and without its text.
    QList<int> sizes = FSplitter->sizes();
    // Before the window is first shown the splitter has not been laid out: its sizes are those of a stand-in
    // width, and the tree's would shrink with the preview's share. They are laid out for the window's width.
    if (!FSplitter->isVisible() && sizes.size() == 3)
        sizes = {TreeWidth, std::max(MinimumPreviewWidth, width() - TreeWidth - 2 * SplitterWidth), 0};
    const bool wasShown = !FPreview->isHidden();
    FPreview->setVisible(ActionPreview->isChecked());
    const int width = std::max(MinimumPreviewWidth, GetIntSetting(PreviewWidthSetting, DefaultPreviewWidth));
    if (sizes.size() == 3 && !FPreview->isHidden() && !wasShown) {
        sizes[1] = std::max(MinimumPreviewWidth, sizes[1] + sizes[2] - width);
        sizes[2] = width;
        FSplitter->setSizes(sizes);
    }
    UpdatePreview();
}

void TMainForm::UpdatePreview() {
    if (!FPreview->isHidden()) {
        FPreview->SetTextPixelSize(QFontInfo(ChooseEditorFont()).pixelSize() +
                                   static_cast<int>(FEditor->SendScintilla(QsciScintillaBase::SCI_GETZOOM)));
        // A line too long for the editor to lay out whole is too long for the preview's layout too: the preview
        // stays empty for it.
        const TEntryTreeNode* entry = CurrentNode();
        FPreview->ShowMarkdown(FEditor->IsCut() || FEditor->HasGiantLine() ? std::string() : FEditor->Utf8Text(),
                               entry != nullptr ? entry->Id() : kNoEntryId);
    }
}

void TMainForm::SavePreviewWidth() {
    if (FPreview->isVisible() && FPreview->width() >= MinimumPreviewWidth)
        RunReportingErrors([this] { SetIntSetting(PreviewWidthSetting, FPreview->width()); });
}

void TMainForm::ActionUndoExecute() {
    // On the attachment strip, Undo puts back the attachment removed last.
    if (FAttachmentStrip->HasFocusWithin() && FAttachmentStrip->CanUndoRemove()) {
        UndoRemoveAttachment();
        return;
    }
    FEditor->undo();
}

void TMainForm::ActionRedoExecute() {
    FEditor->redo();
}

void TMainForm::ActionSelectAllExecute() {
    FEditor->selectAll();
}

void TMainForm::ActionFindInEntryExecute() {
    FFindBar->OpenFind(false);
}

void TMainForm::ActionReplaceExecute() {
    FFindBar->OpenFind(true);
}

void TMainForm::ActionFindNextExecute() {
    if (FFindBar->isHidden())
        FFindBar->OpenFind(false);
    else
        FFindBar->FindNext();
}

void TMainForm::ActionFindPreviousExecute() {
    if (FFindBar->isHidden())
        FFindBar->OpenFind(false);
    else
        FFindBar->FindPrevious();
}

void TMainForm::ActionPreviewExecute() {
    if (FPreview->isVisible())
        SavePreviewWidth();
    const bool show = ActionPreview->isChecked();
    RunReportingErrors([show] { SetBoolSetting(PreviewSetting, show); });
    ApplyViewSettings();
    FPreview->RenderNow();
}

void TMainForm::ActionWordWrapExecute() {
    const bool wrap = ActionWordWrap->isChecked();
    FEditor->setWrapMode(wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    RunReportingErrors([wrap] { SetBoolSetting(WordWrapSetting, wrap); });
}

void TMainForm::ActionLineNumbersExecute() {
    const bool visible = ActionLineNumbers->isChecked();
    ShowLineNumbers(*FEditor, visible);
    RunReportingErrors([visible] { SetBoolSetting(LineNumbersSetting, visible); });
}

void TMainForm::ActionZoomInExecute() {
    FEditor->zoomIn();
    UpdatePreview();
}

void TMainForm::ActionZoomOutExecute() {
    FEditor->zoomOut();
    UpdatePreview();
}

void TMainForm::ActionZoomResetExecute() {
    FEditor->zoomTo(0);
    UpdatePreview();
}
