// Attachments in the main window: Node > Attach File, files dropped on a tree row or into the editor, a picture
// pasted into the editor, and the strip below the editor with Open, Save As, Rename, Remove and Undo Remove.
// Every change goes through the command barrier and marks the document modified, as typing does.
#include "ui/uattachmentpicture.h"
#include "ui/umain.h"

#include "core/ufileio.h"
#include "core/usystemfailure.h"
#include "crypto/ulockleafcrypto.h"
#include "editor/usourceeditor.h"
#include "model/uattachment.h"
#include "model/uattachmentfile.h"
#include "model/udatamodel.h"
#include "settings/usettings.h"
#include "ui/uattachmentstrip.h"
#include "ui/udesktopopen.h"
#include "ui/umain_treewidget.h"
#include "ui/utr.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QStatusBar>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace {

// Status bar messages after opening or removing an attachment stay for 8000 ms, that is 8 seconds.
constexpr int StatusMessageMs = 8000;
// A pasted picture with more pixel bytes than this is encoded on a worker while the window waits.
constexpr qsizetype LargePictureBytes = 4 * 1024 * 1024;

// What the editor and its text area are told, before they act on it themselves: files dropped from another program
// and the paste key while the clipboard holds a picture alone.
class TEditorAttachmentFilter : public QObject {
public:
    // The three callbacks: FMayDrop says whether a drag of files is welcome at all, FDrop handles
    // an accepted drop, and FPaste returns true when it has taken over the paste key. The parent
    // owns the filter.
    TEditorAttachmentFilter(QObject* parent, std::function<bool()> mayDrop, std::function<void(QDropEvent&)> drop,
                            std::function<bool()> paste)
        : QObject(parent), FMayDrop(std::move(mayDrop)), FDrop(std::move(drop)), FPaste(std::move(paste)) {}

protected:
    // Returning true keeps the event from the editor. Drags without local files, such as dragged
    // text, and every other event fall through to the editor's own handling.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (LocalFilesOf(drag->mimeData()).isEmpty())
                break;
            // With no place to attach (FMayDrop false), the drag is refused but still consumed, so
            // the editor does not take the files over itself.
            if (FMayDrop()) {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (LocalFilesOf(drop->mimeData()).isEmpty())
                break;
            // The drop is accepted as a copy even when FMayDrop now says no, so the other program
            // keeps its files and the editor never handles the drop.
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // FMayDrop is asked again at drop time, because the selection may have changed since
            // the last drag move.
            if (FMayDrop())
                FDrop(*drop);
            return true;
        }
        case QEvent::KeyPress:
            // The paste key is consumed only when FPaste returns true; otherwise the editor pastes
            // as usual.
            if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) && FPaste())
                return true;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> FMayDrop;
    std::function<void(QDropEvent&)> FDrop;
    std::function<bool()> FPaste;
};

// The clipboard holds a picture and no text (a screenshot, a picture copied in an image program).
bool ClipboardHoldsPictureAlone() {
    // The clipboard may hold no data at all, hence the null check.
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    // Any text or URL alongside the picture leaves the paste to the editor, so copied text with an
    // embedded picture is still pasted as text.
    return mime != nullptr && mime->hasImage() && !mime->hasText() && !mime->hasUrls();
}

// The picture as PNG bytes; the buffer it was encoded in is wiped.
TSecretString EncodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // An empty TSecretString means encoding failed; callers test for that with Empty().
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    buffer.close();
    // The PNG is copied into the secret string before the plain QByteArray is wiped.
    TSecretString png{std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))};
    SecureWipe(bytes.data(), static_cast<std::size_t>(bytes.size()));
    return png;
}

// "![NAME](attachment:NAME)"; the brackets and backslashes of the name are escaped in the picture's text.
std::string PictureReference(const std::string& name) {
    // For example, the name "a[1].png" becomes the text "a\[1\].png"; only the picture's text is
    // escaped, and the link is built from the unescaped name.
    std::string text;
    for (const char c : name) {
        if (c == '[' || c == ']' || c == '\\')
            text += '\\';
        text += c;
    }
    return "![" + text + "](" + AttachmentLink(name) + ")";
}

} // namespace

// Must run once the strip, tree view and editor exist: it wires the strip's buttons, the session's
// events, drops on the tree and the editor's filter.
void TMainForm::CreateAttachments() {
    FAttachmentStrip->ApplyTranslations();
    // Turns a member function that takes an attachment name into a slot that runs it through
    // RunCommand, with the name captured by value.
    const auto command = [this](auto method) {
        return [this, method](const QString& name) { RunCommand([this, method, name] { (this->*method)(name); }); };
    };
    connect(FAttachmentStrip, &TAttachmentStrip::OpenRequested, this, command(&TMainForm::OpenAttachment));
    connect(FAttachmentStrip, &TAttachmentStrip::SaveAsRequested, this, command(&TMainForm::SaveCurrentAttachmentAs));
    connect(FAttachmentStrip, &TAttachmentStrip::RenameRequested, this, command(&TMainForm::RenameAttachment));
    connect(FAttachmentStrip, &TAttachmentStrip::RemoveRequested, this, command(&TMainForm::RemoveAttachment));
    connect(FAttachmentStrip, &TAttachmentStrip::UndoRemoveRequested, this,
            [this] { RunCommand(&TMainForm::UndoRemoveAttachment); });

    // Removed attachments can be put back until the document is written, thrown away or replaced.
    const auto forget = [this] {
        FRemovedAttachments.clear();
        // The strip is redrawn so that its Undo Remove button matches the emptied list.
        ShowAttachmentsOf(CurrentNode());
    };
    connect(FSession, &TDocumentSession::Saved, this, forget);
    connect(FSession, &TDocumentSession::Discarded, this, forget);
    connect(FSession, &TDocumentSession::TreeReplaced, this, forget);
    // Sealing clears the strip and closes opened files instead of redrawing, through
    // ReleaseAttachments.
    connect(FSession, &TDocumentSession::Sealed, this, &TMainForm::ReleaseAttachments);

    FTreeView->OnFilesDrop = [this](const QModelIndex& target, const QStringList& files) {
        const TEntryTreeNode* entry = FTreeView->EntryOf(target);
        // A drop on a row that is no entry attaches nothing.
        if (entry == nullptr)
            return;
        // The deferred work keeps the id, not the node, and finds the entry again when it runs,
        // because the entry may be gone by then.
        const TEntryId id = entry->Id();
        // After the drop has been answered: the program the files came from is not kept waiting by a message.
        AttachLater([this, id, files] {
            // No editor position is passed, so a drop on the tree inserts no picture references
            // into any note.
            AttachFiles(id, files, std::nullopt);
            // The entry dropped on is shown with its new attachments; the one shown already keeps its editor.
            TEntryTreeNode* target = Model().FindEntry(id);
            if (target != nullptr && target != CurrentNode())
                SelectEntry(target, false);
        });
    };
    // The same filter watches the editor and its viewport: drag events arrive at the viewport of a
    // scroll area, while key presses arrive at the editor.
    auto* filter = new TEditorAttachmentFilter(
        this, [this] { return CurrentNode() != nullptr; },
        [this](QDropEvent& drop) {
            // The file list and the drop point are read now, while the drop event still exists.
            const QStringList files = LocalFilesOf(drop.mimeData());
            // The drop point is clamped at zero because SCI_POSITIONFROMPOINT takes x as unsigned;
            // the result is the text position under the pointer, where picture references go.
            const QPoint point = drop.position().toPoint();
            const long position = FEditor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINT,
                                                         static_cast<unsigned long>(std::max(point.x(), 0)),
                                                         static_cast<long>(std::max(point.y(), 0)));
            // CurrentNode is not null here: FMayDrop has just returned true for this drop.
            const TEntryId id = CurrentNode()->Id();
            // The position may be stale by the time the attach runs; InsertIntoEditor clamps it.
            AttachLater([this, id, files, position] { AttachFiles(id, files, position); });
        },
        [this] {
            // Returning false lets the editor paste the clipboard normally.
            if (!ClipboardHoldsPictureAlone())
                return false;
            // The key has already been claimed, so PasteImage's answer is not needed; the editor
            // does not paste, even if PasteImage attaches nothing.
            RunCommand([this] { (void)PasteImage(); });
            return true;
        });
    FEditor->installEventFilter(filter);
    FEditor->viewport()->installEventFilter(filter);
}

// A zero-time single shot runs the work after the current event has returned. With the window as
// context, it is dropped if the window is destroyed first. It still runs through RunCommand like
// any other command.
void TMainForm::AttachLater(std::function<void()> attach) {
    QTimer::singleShot(0, this, [this, attach = std::move(attach)] { RunCommand(attach); });
}

void TMainForm::ActionAttachFileExecute() {
    if (CurrentNode() == nullptr) {
        Dialogs().ShowMessage(this, {TMsgKind::Warning, {}, Tr("dialog.noselection.message"), TMsgButtons::Ok});
        return;
    }
    // The id is taken before the file dialog, which runs events; AttachFiles finds the entry again
    // by that id.
    const TEntryId id = CurrentNode()->Id();
    TFileDialogRequest request;
    request.Title = Tr("attachments.attach.title");
    const QStringList files = Dialogs().OpenFileNames(this, request);
    if (files.isEmpty())
        return;
    // Pictures chosen from the menu are referenced at the caret.
    AttachFiles(id, files, FEditor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
}

// Reads each file on a worker and adds it to the entry, collecting references for pictures. Files
// that are too large or cannot be read are reported and skipped. A lock or a vanished entry stops
// the loop, keeping what was already added. If the entry is still shown afterwards, the strip,
// preview and editor are updated.
void TMainForm::AttachFiles(TEntryId id, const QStringList& files, std::optional<long> position) {
    // The size setting is in MiB; AttachmentLimitBytes turns it into the byte limit that the
    // worker passes to ReadAttachmentFile.
    const std::size_t limit = AttachmentLimitBytes(AttachmentMiBOrDefault());
    std::string references;
    QString last;
    for (const QString& file : files) {
        // The file name without its folder names the attachment and appears in messages.
        const std::string shownName = QFileInfo(file).fileName().toStdString();
        // A large file takes a moment to read and hash: on a worker, while the window paints and waits.
        struct TJob {
            std::string Path;
            std::string Name;
            std::optional<TAttachment> Attachment;
            std::exception_ptr Error;
            // The worker sets Done last, after Attachment or Error, so the window reads those only
            // once it is true.
            std::atomic<bool> Done{false};
        };
        auto job = std::make_shared<TJob>();
        job->Path = file.toStdString();
        job->Name = shownName;
        PictureThreads().start([job, limit] {
            try {
                job->Attachment = MakeAttachment(job->Name, ReadAttachmentFile(job->Path, limit));
            } catch (...) {
                // Any exception is captured and rethrown on the window's thread below.
                job->Error = std::current_exception();
            }
            job->Done = true;
        });
        WaitForWork([job] { return job->Done.load(); });
        try {
            // Rethrowing lets the catch clauses choose the message; exceptions of other types
            // leave AttachFiles.
            if (job->Error)
                std::rethrow_exception(job->Error);
        } catch (const EAttachmentTooLarge& error) {
            // The limit is shown in MiB: Limit() >> 20 turns 26,214,400 bytes into 25.
            Dialogs().ShowMessage(this,
                                  {TMsgKind::Warning,
                                   {},
                                   Tr("attachments.error.toolarge", {shownName, std::to_string(error.Limit() >> 20)}),
                                   TMsgButtons::Ok});
            // The remaining files are still attached after a message.
            continue;
        } catch (const ESystemFailure& error) {
            Dialogs().ShowMessage(
                this,
                {TMsgKind::Error, {}, Tr("attachments.error.read", {shownName, error.Reason()}), TMsgButtons::Ok});
            continue;
        }
        // The wait and a message above let events through: the entry is found again, and a lock meanwhile ends
        // it (the bytes are wiped with the job).
        if (IsLocked() || Model().FindEntry(id) == nullptr || !job->Attachment)
            return;
        TAttachment attachment = std::move(*job->Attachment);
        const bool picture = IsPictureMediaType(attachment.MediaType);
        // The model returns the name the attachment is stored under, and references use that name.
        // An empty name means it was not added, and the remaining files are left alone.
        const std::string name = Model().AddAttachment(id, std::move(attachment));
        if (name.empty())
            return;
        // Each added file marks the document modified at once, so the files added before a later
        // stop still count as changes.
        MarkModified();
        // The strip selects the last file that was added.
        last = QString::fromStdString(name);
        // Only pictures get a reference. Two pictures give "![a.png](…)\n![b.png](…)", one per
        // line.
        if (picture)
            references += (references.empty() ? "" : "\n") + PictureReference(name);
    }
    // If another entry is shown by now, the model keeps the new attachments but the view is left
    // alone.
    const TEntryTreeNode* shown = CurrentNode();
    if (shown == nullptr || shown->Id() != id)
        return;
    ShowAttachmentsOf(shown);
    FAttachmentStrip->SelectName(last);
    UpdatePreview();
    // References are inserted only for editor drops and the menu, which pass a position, and only
    // when at least one picture was added.
    if (position && !references.empty())
        InsertIntoEditor(*position, references);
}

void TMainForm::InsertIntoEditor(long position, const std::string& text) {
    // A text shown cut is the display's; the entry's own text is never edited through it.
    if (FEditor->isReadOnly() || FEditor->IsCut())
        return;
    // A stale position is clamped to the text: position 120 in a text of 80 bytes inserts at 80.
    const long length = FEditor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const long at = std::clamp(position, 0L, length);
    FEditor->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(at), text.c_str());
    // The caret goes to the end of the inserted text; Scintilla positions count bytes, as
    // text.size() does.
    FEditor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(at) + text.size());
}

// Returns false only when the clipboard or the selection gives nothing to paste. Once a picture is
// taken, it returns true even if encoding fails, the window locks or the entry vanishes.
bool TMainForm::PasteImage() {
    if (!ClipboardHoldsPictureAlone() || CurrentNode() == nullptr)
        return false;
    const QImage image = qvariant_cast<QImage>(QApplication::clipboard()->mimeData()->imageData());
    if (image.isNull())
        return false;
    const TEntryId id = CurrentNode()->Id();
    // The caret position is taken before any wait, so the reference goes where the paste key was
    // pressed.
    const long position = FEditor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    TSecretString png;
    // At 4 bytes per pixel, 1024×768 is 3,145,728 bytes and is encoded here, while 1920×1080 is
    // 8,294,400 bytes, over the limit of 4,194,304, and goes to a worker.
    if (image.sizeInBytes() <= LargePictureBytes) {
        png = EncodePng(image);
    } else {
        // A large screenshot takes a moment to compress: on a worker, while the window paints and waits.
        struct TJob {
            QImage Image;
            TSecretString Png;
            std::atomic<bool> Done{false};
        };
        auto job = std::make_shared<TJob>();
        job->Image = image;
        PictureThreads().start([job] {
            job->Png = EncodePng(job->Image);
            // The job drops its picture before setting Done, so the window reads the PNG only
            // after the worker is finished with it.
            job->Image = QImage();
            job->Done = true;
        });
        WaitForWork([job] { return job->Done.load(); });
        png = std::move(job->Png);
    }
    // The window may have locked while it waited: then nothing is attached (the bytes are wiped).
    if (png.Empty() || IsLocked() || Model().FindEntry(id) == nullptr)
        return true;
    // The time is written with dots, so 14:05:09 gives "14.05.09" inside the translated name, and
    // ".png" is added below.
    const std::string stem =
        Tr("attachments.pasted.name",
           {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")).toStdString()})
            .toStdString();
    // The media type is always image/png here, since the picture was encoded as PNG.
    const std::string name = Model().AddAttachment(id, MakeAttachment(stem + ".png", std::move(png), "image/png"));
    if (name.empty())
        return true;
    MarkModified();
    // Only the entry still shown gets its strip refreshed and a reference in the editor.
    if (const TEntryTreeNode* shown = CurrentNode(); shown != nullptr && shown->Id() == id) {
        ShowAttachmentsOf(shown);
        FAttachmentStrip->SelectName(QString::fromStdString(name));
        InsertIntoEditor(position, PictureReference(name));
    }
    return true;
}

void TMainForm::ShowAttachmentsOf(const TEntryTreeNode* entry) {
    if (entry == nullptr) {
        FAttachmentStrip->Clear();
        return;
    }
    const TEntryId id = entry->Id();
    // Undo Remove is offered only when some removed attachment belongs to this entry.
    const bool canUndo = std::any_of(FRemovedAttachments.begin(), FRemovedAttachments.end(),
                                     [id](const auto& removed) { return removed.first == id; });
    FAttachmentStrip->ShowAttachments(entry->Attachments, canUndo);
}

// On sealing, removed attachments are dropped, the strip lets go of what it shows, and the files
// written for opening are closed.
void TMainForm::ReleaseAttachments() {
    FRemovedAttachments.clear();
    FAttachmentStrip->Release();
    FOpenedAttachments.Close();
}

void TMainForm::OpenAttachment(const QString& name) {
    const TEntryTreeNode* entry = CurrentNode();
    const TAttachment* attachment = entry != nullptr ? FindAttachment(*entry, name.toStdString()) : nullptr;
    if (attachment == nullptr)
        return;
    std::string path;
    try {
        // The attachment's bytes are written to a file by FOpenedAttachments, which returns its
        // path; those files are closed again when the document is sealed.
        path = FOpenedAttachments.Write(attachment->Name, attachment->View());
    } catch (const ESystemFailure& error) {
        Dialogs().ShowMessage(
            this,
            {TMsgKind::Error, {}, Tr("attachments.error.open", {attachment->Name, error.Reason()}), TMsgButtons::Ok});
        return;
    }
    // Failure means no desktop program took the file; the file written above stays until sealing.
    if (!OpenWithDesktop(QUrl::fromLocalFile(QString::fromStdString(path)))) {
        Dialogs().ShowMessage(
            this, {TMsgKind::Error, {}, Tr("attachments.error.noprogram", {name.toStdString()}), TMsgButtons::Ok});
        return;
    }
    statusBar()->showMessage(Tr("attachments.status.opened", {name.toStdString()}), StatusMessageMs);
}

void TMainForm::SaveCurrentAttachmentAs(const QString& name) {
    if (const TEntryTreeNode* entry = CurrentNode())
        SaveAttachmentAs(entry->Id(), name);
}

void TMainForm::RenameAttachment(const QString& name) {
    const TEntryTreeNode* asked = CurrentNode();
    if (asked == nullptr || FindAttachment(*asked, name.toStdString()) == nullptr)
        return;
    // The id is kept because the dialog runs events; the entry is found again once the user has
    // answered.
    const TEntryId id = asked->Id();
    QString value = name;
    // Cancel, or a name left unchanged, ends the rename.
    if (!Dialogs().InputText(this, Tr("attachments.rename.title"), Tr("attachments.rename.label"), value) ||
        value == name)
        return;
    const std::string newName = value.toStdString();
    if (!IsAttachmentName(newName)) {
        Dialogs().ShowMessage(this,
                              {TMsgKind::Warning, {}, Tr("attachments.rename.invalid", {newName}), TMsgButtons::Ok});
        return;
    }
    const TEntryTreeNode* entry = Model().FindEntry(id);
    if (entry == nullptr)
        return;
    // An existing name is refused; nothing is overwritten.
    if (FindAttachment(*entry, newName) != nullptr) {
        Dialogs().ShowMessage(this,
                              {TMsgKind::Warning, {}, Tr("attachments.rename.taken", {newName}), TMsgButtons::Ok});
        return;
    }
    if (!Model().RenameAttachment(id, name.toStdString(), newName))
        return;
    MarkModified();
    // If another entry is shown by now, only the model is renamed and the editor's text is left
    // alone.
    if (entry != CurrentNode())
        return;
    // The note's references follow the new name, as one step for Undo.
    ReplaceInEditor("](" + AttachmentLink(name.toStdString()) + ")", "](" + AttachmentLink(newName) + ")");
    ShowAttachmentsOf(entry);
    FAttachmentStrip->SelectName(value);
    UpdatePreview();
}

// Searches from the start for each match and replaces it. The search resumes after the
// replacement, so a new text that contains the old one is not matched again. All replacements form
// a single undo action, begun only once something is found.
void TMainForm::ReplaceInEditor(const std::string& from, const std::string& to) {
    if (FEditor->isReadOnly() || FEditor->IsCut())
        return;
    using Sci = QsciScintillaBase;
    // Flags 0 ask for a plain search without regular expressions.
    FEditor->SendScintilla(Sci::SCI_SETSEARCHFLAGS, 0UL);
    bool begun = false;
    long start = 0;
    for (;;) {
        FEditor->SendScintilla(Sci::SCI_SETTARGETSTART, static_cast<unsigned long>(start));
        // The end is read again on each pass, because every replacement changes the length.
        FEditor->SendScintilla(Sci::SCI_SETTARGETEND,
                               static_cast<unsigned long>(FEditor->SendScintilla(Sci::SCI_GETLENGTH)));
        const long found =
            FEditor->SendScintilla(Sci::SCI_SEARCHINTARGET, static_cast<unsigned long>(from.size()), from.c_str());
        if (found < 0)
            break;
        // std::exchange returns the old value, so the undo action is begun before the first
        // replacement only.
        if (!std::exchange(begun, true))
            FEditor->SendScintilla(Sci::SCI_BEGINUNDOACTION);
        FEditor->SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(to.size()), to.c_str());
        // A match at 10 replaced by 25 bytes resumes the search at 35.
        start = found + static_cast<long>(to.size());
    }
    if (begun)
        FEditor->SendScintilla(Sci::SCI_ENDUNDOACTION);
}

void TMainForm::RemoveAttachment(const QString& name) {
    TEntryTreeNode* entry = CurrentNode();
    if (entry == nullptr)
        return;
    std::optional<TDataModel::TRemovedAttachment> removed = Model().RemoveAttachment(entry->Id(), name.toStdString());
    if (!removed)
        return;
    // Each removal is kept with its entry's id; several removals per entry stack up until the
    // document is written, thrown away, replaced or sealed.
    FRemovedAttachments.emplace_back(entry->Id(), std::move(*removed));
    MarkModified();
    ShowAttachmentsOf(entry);
    UpdatePreview();
    statusBar()->showMessage(Tr("attachments.status.removed", {name.toStdString()}), StatusMessageMs);
}

void TMainForm::UndoRemoveAttachment() {
    TEntryTreeNode* entry = CurrentNode();
    if (entry == nullptr)
        return;
    const TEntryId id = entry->Id();
    // The most recent removal of this entry is put back first; removals from other entries stay in
    // the list.
    const auto last = std::find_if(FRemovedAttachments.rbegin(), FRemovedAttachments.rend(),
                                   [id](const auto& removed) { return removed.first == id; });
    if (last == FRemovedAttachments.rend())
        return;
    TDataModel::TRemovedAttachment removed = std::move(last->second);
    // std::next(last).base() is the forward iterator to the same element that the reverse iterator
    // points at.
    FRemovedAttachments.erase(std::next(last).base());
    // Worked out before the insert, while the count is still without it: Index 3 with 2
    // attachments left gives 2. The strip then selects the attachment at that slot.
    const std::size_t index = std::min(removed.Index, entry->Attachments.size());
    if (!Model().InsertAttachment(id, std::move(removed)))
        return;
    MarkModified();
    ShowAttachmentsOf(entry);
    FAttachmentStrip->SelectName(QString::fromStdString(entry->Attachments[index].Name));
    UpdatePreview();
}
