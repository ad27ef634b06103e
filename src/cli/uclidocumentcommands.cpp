#include "cli/uclicommands.h"
#include "model/ujsonexchange.h"
#include "model/umarkdownexchange.h"
#include "cli/uclioptions.h"
#include "cli/uclipassword.h"
#include "cli/uclistreams.h"
#include "cli/uclitreetext.h"
#include "cli/ucliusage.h"
#include "crypto/ulockleafcrypto.h"
#include "model/udatamodel.h"
#include "model/udocumentio.h"

#include <QFileInfo>

#include <stdexcept>

namespace {
const std::string passwordFileOption = "--password-file";
const std::string newPasswordFileOption = "--new-password-file";

void OpenDocument(const TCliOptions& options, TDataModel& model) {
    TSecretText password;
    GetPassword(options.Value(passwordFileOption), password);
    model.Password = password.Value;
    model.LoadFromFile(options.Positionals.at(0));
}

void SaveDocument(const std::string& fileName, const std::optional<std::string>& passwordFile, TDataModel& model) {
    TSecretText password;
    GetNewPassword(passwordFile, password);
    // A longer new password would move the string and leave the old one behind unwiped.
    SecureWipe(model.Password.data(), model.Password.size());
    model.Password = password.Value;
    if (fileName != "-") {
        model.SaveToFile(fileName);
        return;
    }
    TSecretText xml; // the plaintext of every note, wiped like a password
    xml.Value = BuildDocumentXml(*model.RootNode);
    WriteStandardOutput(EncryptFileText(xml.Value, model.Password));
}
} // namespace

void RunList(const TCliOptions& options) {
    TDataModel model;
    OpenDocument(options, model);
    WriteStandardOutput(FormatEntryTree(*model.RootNode));
}

void RunShow(const TCliOptions& options) {
    TDataModel model;
    OpenDocument(options, model);
    const std::string& path = options.Positionals.at(1);
    const TEntryTreeNode* entry = FindEntryByPath(*model.RootNode, path);
    if (entry == nullptr)
        throw std::runtime_error("No entry \"" + path + "\"");
    WriteStandardOutput(entry->Content);
}

void RunSearch(const TCliOptions& options) {
    TDataModel model;
    OpenDocument(options, model);
    WriteStandardOutput(FormatSearchResults(Search(model.RootNode.get(), options.Positionals.at(1))));
}

void RunExport(const TCliOptions& options) {
    const std::string format = options.Value("--format").value_or("json");
    const std::optional<std::string> out = options.Value("-o");
    if (format != "json" && format != "markdown")
        throw ECliUsage("unknown format \"" + format + "\" (json or markdown)");
    if (format == "markdown" && !out)
        throw ECliUsage("the Markdown export needs an output folder (-o OUT)");

    TDataModel model;
    OpenDocument(options, model);
    if (format == "json")
        WriteOutput(out, EntriesToJson(*model.RootNode));
    else
        ExportMarkdownFolder(*model.RootNode, *out);
}

void RunImport(const TCliOptions& options) {
    const std::optional<std::string> out = options.Value("-o");
    if (!out)
        throw ECliUsage("import needs the document to write (-o DOC)");

    TDataModel model;
    model.ClearTree();
    const std::string& in = options.Positionals.at(0);
    if (QFileInfo(QString::fromStdString(in)).isDir())
        ImportMarkdownFolder(in, model);
    else
        EntriesFromJson(ReadInput(in), model);
    SaveDocument(*out, options.Value(newPasswordFileOption), model);
}

void RunChangePassword(const TCliOptions& options) {
    TDataModel model;
    OpenDocument(options, model);
    SaveDocument(options.Positionals.at(0), options.Value(newPasswordFileOption), model);
}
