// merge: two versions of a document, and optionally the version both started from, into one.
#include "cli/uclicommands.h"
#include "cli/uclioptions.h"
#include "cli/uclipassword.h"
#include "cli/uclistreams.h"
#include "cli/ucliusage.h"
#include "lockleaf_version.h"
#include "model/udatamodel.h"
#include "model/udocumentstore.h"
#include "model/umerge.h"
#include "settings/usettings.h"
#include "tools/umergetexts.h"
#include "tools/umodeltexts.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace {
struct TReadVersion {
    std::string FileName;
    TDiskVersion Version;
    std::unique_ptr<TDataModel> Model;
};

TReadVersion ReadVersion(const std::string& fileName, const std::string& password) {
    TReadVersion read{fileName, {}, std::make_unique<TDataModel>(CatalogueModelTexts())};
    read.Model->SetPassword(password);
    read.Version = ReadDocument(fileName, *read.Model);
    return read;
}

// git hands its merge driver an empty file as the base when both sides added the document.
bool IsEmptyFile(const std::string& fileName) {
    std::error_code error;
    return std::filesystem::is_regular_file(fileName, error) && std::filesystem::file_size(fileName, error) == 0 &&
           !error;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}
} // namespace

void RunMerge(const TCliOptions& options) {
    const std::optional<std::string> out = options.Value("-o");
    if (!out)
        throw ECliUsage("merge needs the document to write (-o OUT)");

    TSecretString password;
    GetPassword(options.Value("--password-file"), password);
    TSecretString otherPassword;
    if (const auto otherFile = options.Value("--other-password-file"))
        ReadPasswordFile(*otherFile, otherPassword);
    const std::string& theirsPassword = options.Value("--other-password-file") ? otherPassword.Text() : password.Text();

    // Every input is read before anything is written: a failure leaves OUT as it was.
    std::vector<TReadVersion> inputs;
    inputs.push_back(ReadVersion(options.Positionals.at(0), password.Text()));
    inputs.push_back(ReadVersion(options.Positionals.at(1), theirsPassword));
    if (const auto baseFile = options.Value("--base"); baseFile && !IsEmptyFile(*baseFile))
        inputs.push_back(ReadVersion(*baseFile, password.Text()));
    const TEntryTreeNode* base = inputs.size() > 2 ? inputs[2].Model->RootNode() : nullptr;

    TMergeResult merged =
        MergeEntryTrees(base, *inputs[0].Model->RootNode(), *inputs[1].Model->RootNode(), ConflictSuffixNow());
    // Writing the merge over one of its inputs, say OURS, must not lose what another program wrote there since.
    for (const TReadVersion& input : inputs)
        if (SameFile(input.FileName, *out) && ChangedOnDisk(*out, input.Version))
            throw std::runtime_error(*out + " was changed by another program since it was read; nothing written");
    // The inputs go before the merged tree is written, so that their trees and the written document's text are
    // never in memory at once.
    inputs.clear();
    TDataModel result{CatalogueModelTexts()};
    result.ReplaceRoot(std::move(merged.Root));
    result.SetPassword(std::move(password));
    const int backups = options.HasFlag("--no-backup") ? 0 : BackupCountOrDefault();
    ReportBackupProblems(*out, WriteDocument(*out, result, backups).BackupProblems);
    if (merged.Conflicts == 0)
        return;
    const std::string said = std::to_string(merged.Conflicts) +
                             " entries or attachments were changed differently on both sides; theirs follow ours";
    if (options.HasFlag("--fail-on-conflict"))
        throw std::runtime_error(said + " in " + *out);
    std::fprintf(stderr, LOCKLEAF_CLI_PROGRAM ": %s\n", said.c_str());
}
