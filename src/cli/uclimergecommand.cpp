// merge: two versions of a document, and optionally the version both started from, into one.
#include "cli/uclicommands.h"
#include "cli/uclioptions.h"
#include "cli/uclipassword.h"
#include "cli/ucliusage.h"
#include "model/udatamodel.h"
#include "model/udocumentstore.h"
#include "model/umerge.h"
#include "model/umergetexts.h"
#include "settings/usettings.h"

#include <cstdio>
#include <memory>

namespace {
std::unique_ptr<TDataModel> ReadVersion(const std::string& fileName, const std::string& password) {
    auto model = std::make_unique<TDataModel>();
    model->Password = password;
    (void)ReadDocument(fileName, *model);
    return model;
}
} // namespace

void RunMerge(const TCliOptions& options) {
    const std::optional<std::string> out = options.Value("-o");
    if (!out)
        throw ECliUsage("merge needs the document to write (-o OUT)");

    TSecretText password;
    GetPassword(options.Value("--password-file"), password);
    TSecretText otherPassword;
    if (const auto otherFile = options.Value("--other-password-file"))
        ReadPasswordFile(*otherFile, otherPassword);
    const std::string& theirsPassword = options.Value("--other-password-file") ? otherPassword.Value : password.Value;

    // Every input is read before anything is written: a failure leaves OUT as it was.
    const auto ours = ReadVersion(options.Positionals.at(0), password.Value);
    const auto theirs = ReadVersion(options.Positionals.at(1), theirsPassword);
    std::unique_ptr<TDataModel> base;
    if (const auto baseFile = options.Value("--base"))
        base = ReadVersion(*baseFile, password.Value);

    TMergeResult merged =
        MergeEntryTrees(base ? base->RootNode.get() : nullptr, *ours->RootNode, *theirs->RootNode, ConflictSuffixNow());
    TDataModel result;
    result.RootNode = std::move(merged.Root);
    result.Password = password.Value;
    (void)WriteDocument(*out, result, GetBackupCount());
    if (merged.Conflicts > 0)
        std::fprintf(stderr, "kv-lockleaf-cli: %d entries were changed differently on both sides; theirs follow ours\n",
                     merged.Conflicts);
}
