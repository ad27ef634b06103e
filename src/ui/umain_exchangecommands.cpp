// File > Export, Import and Print: the notebook or the selected entry as HTML, PDF, a Markdown folder or JSON;
// text files, a Markdown folder or a JSON export read in as new entries; an attachment saved as a file.
#include "ui/umain.h"

#include "core/ufileio.h"
#include "core/uutf8text.h"
#include "model/uattachment.h"
#include "model/udatamodel.h"
#include "model/ujsonexchange.h"
#include "model/umarkdownexchange.h"
#include "settings/umessages.h"
#include "tools/uhtmlexport.h"
#include "tools/umodeltexts.h"
#include "ui/uhtmlprint.h"
#include "ui/utr.h"

#include <QFileInfo>
#include <QPrinter>

#include <memory>
#include <stdexcept>

namespace {

// The entry with its subtree below a root of its own, as the exchange formats take a root's children.
std::unique_ptr<TEntryTreeNode> RootAbove(const TEntryTreeNode& entry) {
    auto root = std::make_unique<TEntryTreeNode>(std::string());
    root->AddChild(entry.CloneSubtree().release());
    return root;
}

struct TFormatFile {
    const char* Filter;
    const char* Suffix;
};

TFormatFile FileOf(TExportFormat format) {
    switch (format) {
    case TExportFormat::Html:
        return {"HTML (*.html)", "html"};
    case TExportFormat::Pdf:
        return {"PDF (*.pdf)", "pdf"};
    case TExportFormat::Json:
        return {"JSON (*.json)", "json"};
    case TExportFormat::MarkdownFolder:
        break;
    }
    return {"", ""};
}

// One entry per text file, titled by the file's name without its extension.
void ReadTextFiles(const QStringList& paths, TDataModel& staging) {
    for (const QString& path : paths) {
        std::string text = ReadWholeFile(path.toStdString());
        if (!IsValidUtf8(text))
            throw std::runtime_error("\"" + path.toStdString() + "\" is not UTF-8 text");
        if (text.rfind("\xEF\xBB\xBF", 0) == 0)
            text.erase(0, 3);
        staging.SetNodeContent(staging.AddNode(nullptr, QFileInfo(path).completeBaseName().toStdString()), text);
    }
}

} // namespace

QString TMainForm::NotebookTitle() const {
    const QString& fileName = FSession->FileName();
    return fileName.isEmpty() ? Tr("window.title.untitled") : QFileInfo(fileName).completeBaseName();
}

void TMainForm::ActionExportExecute() {
    const TDocumentSession::TBusy busy(*FSession);
    TExportChoice choice;
    if (!Dialogs().AskExport(this, CurrentNode() != nullptr, choice))
        return;
    const TFormatFile file = FileOf(choice.Format);
    TFileDialogRequest request;
    request.Filter = QString::fromLatin1(file.Filter);
    request.DefaultSuffix = QString::fromLatin1(file.Suffix);
    request.InitialName = NotebookTitle();
    const QString path = Dialogs().SaveFileName(this, request);
    if (path.isEmpty())
        return;
    // The entry is looked up after the questions, which let events through: nothing held across them points
    // into the tree.
    const TEntryTreeNode* selected = choice.SelectedOnly ? CurrentNode() : nullptr;
    try {
        ExportTo(choice, path, selected);
    } catch (const std::exception& error) {
        Dialogs().ShowMessage(this, {TMsgKind::Error, {}, Tr("dialog.error.export", {error.what()}), TMsgButtons::Ok});
    }
}

// Serialising and writing grow with the notebook: they run on a worker, which reads the tree while the window
// waits without taking input, as for a save.
void TMainForm::ExportTo(const TExportChoice& choice, const QString& path, const TEntryTreeNode* selected) {
    const std::string target = path.toStdString();
    const QString title = NotebookTitle();
    std::unique_ptr<TEntryTreeNode> selectedRoot;
    const auto root = [&]() -> const TEntryTreeNode& {
        if (selected == nullptr)
            return *Model().RootNode();
        selectedRoot = RootAbove(*selected);
        return *selectedRoot;
    };
    // Every export is plain text: the files are their owner's alone, as the document itself is.
    if (choice.Format == TExportFormat::Pdf) {
        TPrintablePage page;
        FSession->ReadOnWorker([&] {
            page = NotebookToPrintableHtml(root(), title.toStdString());
            selectedRoot.reset();
        });
        // Laid out by Qt's text engine, on the window's thread.
        const QByteArray pdf = HtmlToPdf(page, title);
        FSession->ReadOnWorker([&] { WriteFileAtomic(target, pdf.toStdString(), TFileMode::OwnerOnly); });
        return;
    }
    FSession->ReadOnWorker([&] {
        switch (choice.Format) {
        case TExportFormat::Html:
            WriteFileAtomic(target, NotebookToHtml(root(), title.toStdString()).Text(), TFileMode::OwnerOnly);
            break;
        case TExportFormat::MarkdownFolder:
            ExportMarkdownFolder(root(), target);
            break;
        case TExportFormat::Json:
            WriteFileAtomic(target, EntriesToJsonText(root()).Text(), TFileMode::OwnerOnly);
            break;
        case TExportFormat::Pdf:
            break;
        }
        // The copy is freed (and wiped) here too, not on the window's thread.
        selectedRoot.reset();
    });
}

void TMainForm::ActionImportExecute() {
    TImportChoice choice;
    if (!Dialogs().AskImport(this, CurrentNode() != nullptr, choice))
        return;
    try {
        ImportFrom(choice);
    } catch (const std::exception& error) {
        Dialogs().ShowMessage(this, {TMsgKind::Error, {}, Tr("dialog.error.import", {error.what()}), TMsgButtons::Ok});
    }
}

// Read into a model of its own first: a failed import leaves the document as it was. The files are read and
// parsed on a worker, which touches only that model, while the window waits.
void TMainForm::ImportFrom(const TImportChoice& choice) {
    TDataModel staging{CatalogueModelTexts()};
    staging.ClearTree();
    TFileDialogRequest request;
    switch (choice.Source) {
    case TImportSource::TextFiles: {
        request.Filter = QStringLiteral("Markdown and text (*.md *.txt);;All Files (*)");
        const QStringList paths = Dialogs().OpenFileNames(this, request);
        if (paths.isEmpty())
            return;
        FSession->ReadOnWorker([&] { ReadTextFiles(paths, staging); });
        break;
    }
    case TImportSource::MarkdownFolder: {
        const QString folder = Dialogs().ExistingFolder(this, Tr("import.markdown"));
        if (folder.isEmpty())
            return;
        FSession->ReadOnWorker([&] { ImportMarkdownFolder(folder.toStdString(), staging); });
        break;
    }
    case TImportSource::Json: {
        request.Filter = QStringLiteral("JSON (*.json);;All Files (*)");
        const QString path = Dialogs().OpenFileName(this, request);
        if (path.isEmpty())
            return;
        FSession->ReadOnWorker([&] {
            try {
                EntriesFromJson(ReadWholeFile(path.toStdString()), staging);
            } catch (const std::exception& error) {
                throw std::runtime_error("\"" + path.toStdString() + "\": " + error.what());
            }
        });
        break;
    }
    }
    // Looked up after the questions, which let events through.
    TEntryTreeNode* const selected = CurrentNode();
    TEntryTreeNode* first = nullptr;
    try {
        first = Model().AdoptChildren(choice.BelowSelected ? selected : nullptr, *staging.RootNode());
    } catch (const std::length_error&) {
        throw std::runtime_error(TranslateFmt("dialog.toodeep.message", {std::to_string(kMaxEntryDepth)}));
    }
    if (first == nullptr)
        return;
    MarkModified();
    RebuildTree();
    SelectEntry(first, false);
}

void TMainForm::ActionPrintExecute() {
    QPrinter printer;
    if (!Dialogs().ChoosePrinter(this, printer))
        return;
    // The selected entry with what is below it; without a selection, the whole notebook.
    const TEntryTreeNode* current = CurrentNode();
    const std::unique_ptr<TEntryTreeNode> selected = current != nullptr ? RootAbove(*current) : nullptr;
    try {
        PrintHtml(NotebookToPrintableHtml(selected ? *selected : *Model().RootNode(), NotebookTitle().toStdString()),
                  NotebookTitle(), printer);
    } catch (const std::exception& error) {
        Dialogs().ShowMessage(this, {TMsgKind::Error, {}, Tr("dialog.error.print", {error.what()}), TMsgButtons::Ok});
    }
}

void TMainForm::SaveAttachmentAs(TEntryId entry, const QString& name) {
    const TDocumentSession::TBusy busy(*FSession);
    TFileDialogRequest request;
    request.Title = Tr("dialog.saveattachment.title");
    request.InitialName = name;
    const QString path = Dialogs().SaveFileName(this, request);
    if (path.isEmpty())
        return;
    // Looked up after the question, which let events through: the entry, or the file, may be gone by now.
    const TEntryTreeNode* owner = IsLocked() ? nullptr : Model().FindEntry(entry);
    const TAttachment* attachment = owner != nullptr ? FindAttachment(*owner, name.toStdString()) : nullptr;
    if (attachment == nullptr || attachment->Bytes == nullptr) {
        Dialogs().ShowMessage(
            this, {TMsgKind::Error, {}, Tr("dialog.saveattachment.gone", {name.toStdString()}), TMsgButtons::Ok});
        return;
    }
    // A file taken out of the notebook is no longer encrypted: it is its owner's alone, as every export is.
    try {
        WriteFileAtomic(path.toStdString(), attachment->Bytes->Text(), TFileMode::OwnerOnly);
    } catch (const std::exception& error) {
        Dialogs().ShowMessage(
            this, {TMsgKind::Error, {}, Tr("dialog.error.saveattachment", {error.what()}), TMsgButtons::Ok});
    }
}
