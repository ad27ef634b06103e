// resolve: the conflict copies a sync tool left beside a document merged into it, as the window merges them
// after opening it, then renamed to end in ".merged" so that neither the window nor a later run offers them again.
#include "cli/uclicommands.h"
#include "cli/uclioptions.h"
#include "cli/uclipassword.h"
#include "cli/uclistreams.h"
#include "model/udatamodel.h"
#include "model/udocumentstore.h"
#include "model/umerge.h"
#include "model/usyncconflicts.h"
#include "settings/usettings.h"
#include "tools/umergetexts.h"
#include "tools/umodeltexts.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {
struct TReadCopy {
    std::string FileName;
    TDiskVersion Version;
    std::unique_ptr<TDataModel> Model;
};

std::string NameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

TReadCopy ReadCopy(const std::string& fileName, const std::string& password) {
    TReadCopy read{fileName, {}, std::make_unique<TDataModel>(CatalogueModelTexts())};
    read.Model->SetPassword(password);
    try {
        read.Version = ReadDocument(fileName, *read.Model);
    } catch (const std::exception& e) {
        // The reason alone ("wrong password") would not say which of several copies it was.
        throw std::runtime_error("conflict copy " + NameOf(fileName) + " cannot be merged: " + e.what() +
                                 "; nothing written");
    }
    return read;
}

void RefuseIfChanged(const std::string& fileName, const TDiskVersion& read) {
    if (ChangedOnDisk(fileName, read))
        throw std::runtime_error(fileName + " was changed by another program since it was read; nothing written");
}
} // namespace

void RunResolve(const TCliOptions& options) {
    const std::string& document = options.Positionals.at(0);
    std::error_code error;
    if (!std::filesystem::is_regular_file(document, error))
        throw std::runtime_error(document + " is not a document file");
    // A bare name has no folder to look in until it is made absolute.
    const std::vector<std::string> copyNames =
        FindSyncConflictCopies(std::filesystem::absolute(document, error).string());
    if (copyNames.empty()) {
        // Nothing to do needs no password, so a script may run this after every sync.
        WriteStandardOutput("No conflict copies of " + NameOf(document) + "; nothing written\n");
        return;
    }

    TSecretString password;
    GetPassword(options.Value("--password-file"), password);
    TDataModel result{CatalogueModelTexts()};
    result.SetPassword(password.View());
    const TDiskVersion documentVersion = ReadDocument(document, result);
    // Every copy is read before anything is written: one that does not open leaves all files as they were.
    std::vector<TReadCopy> copies;
    for (const std::string& name : copyNames)
        copies.push_back(ReadCopy(name, password.Text()));

    // Two-way, as the window does: a sync tool keeps no version both sides started from.
    const std::string suffix = ConflictSuffixNow();
    int conflicts = 0;
    for (const TReadCopy& copy : copies) {
        TMergeResult merged = MergeEntryTrees(nullptr, *result.RootNode(), *copy.Model->RootNode(), suffix);
        conflicts += merged.Conflicts;
        result.ReplaceRoot(std::move(merged.Root));
    }

    // A copy replaced since it was read would be renamed without its new text merged in.
    RefuseIfChanged(document, documentVersion);
    for (const TReadCopy& copy : copies)
        RefuseIfChanged(copy.FileName, copy.Version);
    ReportBackupProblems(document, WriteDocument(document, result, BackupCountOrDefault()).BackupProblems);

    std::string report;
    std::string renameFailure;
    for (const TReadCopy& copy : copies) {
        try {
            report += "merged " + NameOf(copy.FileName) + ", renamed to " +
                      NameOf(MarkConflictCopyMerged(copy.FileName)) + "\n";
        } catch (const std::exception& e) {
            report += "merged " + NameOf(copy.FileName) + ", not renamed\n";
            if (renameFailure.empty())
                renameFailure = document + " was written, but " + e.what();
        }
    }
    report += std::to_string(conflicts) + (conflicts == 1 ? " entry was" : " entries were") +
              " changed differently on both sides" +
              (conflicts == 0 ? std::string() : "; both texts kept, the copy's titled \"TITLE" + suffix + "\"") + "\n";
    WriteStandardOutput(report);
    // The copy left under its name is offered again, by the window and by the next run.
    if (!renameFailure.empty())
        throw std::runtime_error(renameFailure);
}
