/*
 * Read-only commands (list, show, search and export) open the document and write a formatted view
 * to standard output or -o. import builds a fresh model from a JSON file or a Markdown folder and
 * saves it under a new password. Changing the password reads the document and rewrites the same
 * file under a new password, checked against the version read.
 */
#include "cli/uclicommands.h"
#include "cli/uclidocument.h"
#include "cli/uclioptions.h"
#include "cli/uclipassword.h"
#include "cli/uclistreams.h"
#include "cli/uclitreetext.h"
#include "cli/ucliusage.h"
#include "core/uearlywriteback.h"
#include "model/udatamodel.h"
#include "model/udocumentio.h"
#include "model/udocumentstore.h"
#include "model/ujsonexchange.h"
#include "model/umarkdownexchange.h"
#include "model/usearch.h"
#include "model/utextexport.h"
#include "settings/usettings.h"
#include "tools/umodeltexts.h"

#include <QFileInfo>

#include <stdexcept>

namespace {
const std::string newPasswordFileOption = "--new-password-file";
} // namespace

void RunList(const TCliOptions& options) {
    TDataModel model{CatalogueModelTexts()};
    (void)OpenCliDocument(options, model);
    WriteStandardOutput(FormatEntryTree(*model.RootNode()));
}

void RunShow(const TCliOptions& options) {
    TDataModel model{CatalogueModelTexts()};
    (void)OpenCliDocument(options, model);
    const std::string& path = options.Positionals.at(1);
    // An unknown path throws, and RunCli turns that into the failure exit.
    const TEntryTreeNode* entry = model.FindEntryByPath(path);
    if (entry == nullptr)
        throw std::runtime_error("No entry \"" + path + "\"");
    WriteStandardOutput(entry->Content);
}

void RunSearch(const TCliOptions& options) {
    TDataModel model{CatalogueModelTexts()};
    (void)OpenCliDocument(options, model);
    WriteStandardOutput(FormatSearchResults(Search(model.RootNode(), options.Positionals.at(1))));
}

void RunExport(const TCliOptions& options) {
    const std::string format = options.Value("--format").value_or("json");
    const std::optional<std::string> out = options.Value("-o");
    // Checked before any password is asked for.
    if (format != "json" && format != "markdown" && format != "text")
        throw ECliUsage("unknown format \"" + format + "\" (json, markdown or text)");
    if (format == "markdown" && !out)
        throw ECliUsage("the Markdown export needs an output folder (-o OUT)");

    // Only Markdown goes to a folder. JSON and text go through WriteOutput to a file or stream, so
    // only they need the guard against plain text overwriting a document.
    const bool toFile = format != "markdown";
    if (toFile)
        RefusePlainTextOverDocument(out, options.HasFlag("--force"));
    // The folder's file system is flushed once it is written: other programs' pending writes are written back
    // while the notebook is read.
    std::optional<TEarlyWriteBack> writeBack;
    if (!toFile)
        writeBack.emplace(QFileInfo(QString::fromStdString(*out)).absolutePath().toStdString());
    TDataModel model{CatalogueModelTexts()};
    (void)OpenCliDocument(options, model);
    if (format == "markdown") {
        ExportMarkdownFolder(*model.RootNode(), *out);
        return;
    }
    // Both formats stay in a secret string until they are written.
    const TSecretString text =
        format == "json" ? EntriesToJsonText(*model.RootNode()) : TSecretString(EntriesToText(*model.RootNode()));
    WriteOutput(out, text.Text(), TOutputContent::PlainText, options.HasFlag("--force"));
}

void RunImport(const TCliOptions& options) {
    const std::optional<std::string> out = options.Value("-o");
    if (!out)
        throw ECliUsage("import needs the document to write (-o DOC)");

    TDataModel model{CatalogueModelTexts()};
    // Emptied first, so the new document holds only the imported entries.
    model.ClearTree();
    const std::string& in = options.Positionals.at(0);
    // A folder is read as a Markdown export; anything else is read as JSON.
    if (QFileInfo(QString::fromStdString(in)).isDir())
        ImportMarkdownFolder(in, model);
    else
        EntriesFromJson(ReadInput(in), model);
    // No version was read, so there is no change check; an existing file is still kept as a
    // backup.
    SaveCliDocument(*out, options.Value(newPasswordFileOption), TNewPasswordSource::FileCommandOrTerminal, model);
}

void RunChangePassword(const TCliOptions& options) {
    TDataModel model{CatalogueModelTexts()};
    const TDiskVersion read = OpenCliDocument(options, model);
    // The new password comes from a file or the terminal here, whereas import also allows a
    // password command.
    SaveCliDocument(options.Positionals.at(0), options.Value(newPasswordFileOption), TNewPasswordSource::FileOrTerminal,
                    model, read);
}
