// attach, attachments, extract and detach: the files kept inside a document's entries.
#include "cli/uclicommands.h"
#include "cli/uclidocument.h"
#include "cli/uclioptions.h"
#include "cli/uclistreams.h"
#include "cli/ucliusage.h"
#include "model/uattachment.h"
#include "model/uattachmentfile.h"
#include "settings/usettings.h"
#include "tools/umodeltexts.h"

#include <cstdio>
#include <stdexcept>

namespace {
// Throws with the path as the user gave it, so a command fails before anything is written.
TEntryTreeNode& EntryAt(TDataModel& model, const std::string& path) {
    TEntryTreeNode* entry = model.FindEntryByPath(path);
    if (entry == nullptr)
        throw std::runtime_error("No entry \"" + path + "\"");
    return *entry;
}

// Looks the name up within one entry only. The message names both the entry path and the
// attachment.
const TAttachment& AttachmentOf(const TEntryTreeNode& entry, const std::string& path, const std::string& name) {
    const TAttachment* attachment = FindAttachment(entry, name);
    if (attachment == nullptr)
        throw std::runtime_error("The entry \"" + path + "\" has no attachment \"" + name + "\"");
    return *attachment;
}

// Tabs and line breaks in a title would break the columns.
std::string OneLine(std::string text) {
    // Example: "a\tb\n" becomes "a b ".
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return text;
}

// Writes one tab-separated line per attachment: pathColumn, name, size in bytes, media type and
// SHA-256 in hex. pathColumn is empty when a single entry is listed, and otherwise holds the
// entry's path plus a tab.
void AppendListing(std::string& out, const TEntryTreeNode& entry, const std::string& pathColumn) {
    for (const TAttachment& attachment : entry.Attachments)
        out += pathColumn + attachment.Name + '\t' + std::to_string(attachment.Size()) + '\t' + attachment.MediaType +
               '\t' + Sha256Hex(attachment) + '\n';
}

std::string PathOf(const TEntryTreeNode& entry) {
    std::string path;
    // Walks up until a node has no parent and puts each title in front, so the root's own title
    // never appears. A child "B" of the top entry "A" gives "A > B".
    for (const TEntryTreeNode* step = &entry; step->Parent != nullptr; step = step->Parent)
        path = OneLine(step->Title) + (path.empty() ? "" : " > " + path);
    return path;
}
} // namespace

void RunAttach(const TCliOptions& options) {
    const std::string& document = options.Positionals.at(0);
    const std::string& path = options.Positionals.at(1);
    TDataModel model{CatalogueModelTexts()};
    const TDiskVersion read = OpenCliDocument(options, model);
    // The entry is taken once by id, and each AddAttachment below addresses it by that id.
    const TEntryId id = EntryAt(model, path).Id();
    // The setting is in MiB and is turned into bytes here. Every file is read against this limit.
    const std::size_t limit = AttachmentLimitBytes(AttachmentMiBOrDefault());
    std::string said;
    for (std::size_t i = 2; i < options.Positionals.size(); ++i) {
        const std::string& file = options.Positionals[i];
        // The report shows the name AddAttachment returned, not the file name.
        const std::string name = model.AddAttachment(id, MakeAttachment(file, ReadAttachmentFile(file, limit)));
        said += "attached " + file + " as \"" + name + "\"\n";
    }
    // Every file is read and attached before the single write back, so a file that fails throws
    // before anything reaches the disk.
    WriteBackCliDocument(document, model, read);
    // The report is printed only once the write has succeeded.
    WriteStandardOutput(said);
}

void RunListAttachments(const TCliOptions& options) {
    TDataModel model{CatalogueModelTexts()};
    (void)OpenCliDocument(options, model);
    std::string out;
    // With an entry path, only that entry is listed, without a path column. Otherwise every entry
    // that has attachments is listed, each line prefixed by its path.
    if (options.Positionals.size() > 1) {
        AppendListing(out, EntryAt(model, options.Positionals[1]), std::string());
    } else {
        ForEachDescendant(*model.RootNode(), [&out](const TEntryTreeNode& entry, int) {
            if (!entry.Attachments.empty())
                AppendListing(out, entry, PathOf(entry) + '\t');
        });
    }
    WriteStandardOutput(out);
}

void RunExtract(const TCliOptions& options) {
    const std::optional<std::string> out = options.Value("-o");
    // No default is assumed: standard output must be asked for as "-o -".
    if (!out)
        throw ECliUsage("extract needs where to write the file (-o FILE, or -o - for standard output)");
    // Checked before the document is opened, so a refused output asks for no password.
    RefusePlainTextOverDocument(out, options.HasFlag("--force"));
    TDataModel model{CatalogueModelTexts()};
    (void)OpenCliDocument(options, model);
    const std::string& path = options.Positionals.at(1);
    const TAttachment& attachment = AttachmentOf(EntryAt(model, path), path, options.Positionals.at(2));
    // The bytes are written as plain text, so the same --force rule applies as for decrypt and
    // export.
    WriteOutput(out, attachment.Bytes->Text(), TOutputContent::PlainText, options.HasFlag("--force"));
}

void RunDetach(const TCliOptions& options) {
    const std::string& document = options.Positionals.at(0);
    const std::string& path = options.Positionals.at(1);
    const std::string& name = options.Positionals.at(2);
    TDataModel model{CatalogueModelTexts()};
    const TDiskVersion read = OpenCliDocument(options, model);
    const TEntryId id = EntryAt(model, path).Id();
    (void)AttachmentOf(*model.FindEntry(id), path, name);
    (void)model.RemoveAttachment(id, name);
    // Written back only after the removal, and with the read version checked.
    WriteBackCliDocument(document, model, read);
}
