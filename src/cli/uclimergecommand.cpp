// merge: two versions of a document, and optionally the version both started from, into one.
#include "cli/uclicommands.h"
#include "cli/uclioptions.h"
#include "cli/uclipassword.h"
#include "cli/uclistreams.h"
#include "cli/ucliusage.h"
#include "core/ufreedmemorywipe.h"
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
#include <optional>
#include <system_error>
#include <vector>

namespace {
struct TReadVersion {
    std::string FileName;
    TDiskVersion Version;
};

std::unique_ptr<TEntryTreeNode> ReadVersion(const std::string& fileName, const std::string& password,
                                            std::vector<TReadVersion>& read) {
    TDataModel model{CatalogueModelTexts()};
    model.SetPassword(password);
    read.push_back({fileName, ReadDocument(fileName, model)});
    return model.TakeRoot();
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

    // Every input is read before anything is written: a failure leaves OUT as it was. The base comes first and
    // is cut down to what the merge asks of it before the sides are read, and the merge moves the sides' texts
    // into its result: the texts of only two versions are ever in memory at once.
    std::vector<TReadVersion> inputs;
    std::optional<TMergeBase> base;
    if (const auto baseFile = options.Value("--base"); baseFile && !IsEmptyFile(*baseFile))
        base = DigestMergeBase(ReadVersion(*baseFile, password.Text(), inputs));
    std::unique_ptr<TEntryTreeNode> ours = ReadVersion(options.Positionals.at(0), password.Text(), inputs);
    std::unique_ptr<TEntryTreeNode> theirs = ReadVersion(options.Positionals.at(1), theirsPassword, inputs);

    TMergeResult merged =
        MergeEntryTrees(base ? &*base : nullptr, std::move(ours), std::move(theirs), ConflictSuffixNow());
    // What is left of the base goes before the merged tree is written, as the inputs' did with the merge. Their
    // texts were blocks of the heap, which keeps them for reuse, and the written document's buffers are too large
    // to reuse them: given back, they make room for those buffers instead of being held beside them.
    base.reset();
    GiveFreeHeapPagesBack();
    // Writing the merge over one of its inputs, say OURS, must not lose what another program wrote there since.
    for (const TReadVersion& input : inputs)
        if (SameFile(input.FileName, *out) && ChangedOnDisk(*out, input.Version))
            throw std::runtime_error(*out + " was changed by another program since it was read; nothing written");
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
