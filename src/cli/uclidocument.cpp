/*
 * Opens a command's document with a password and writes it back, under the same password or a new
 * one. OpenCliDocument returns the disk version it read. WriteOver compares that version before
 * replacing the file, so a write fails rather than overwrite what another program wrote since the
 * read.
 */
#include "cli/uclidocument.h"

#include "cli/uclioptions.h"
#include "cli/uclistreams.h"
#include "model/udocumentio.h"
#include "model/udocumentstore.h"
#include "settings/usettings.h"

#include <stdexcept>

TDiskVersion OpenCliDocument(const TCliOptions& options, TDataModel& model) {
    TSecretString password;
    GetPassword(options.Value("--password-file"), password);
    // The password moves into the model, which WriteBackCliDocument later writes under.
    model.SetPassword(std::move(password));
    // The document is the first positional argument; at() throws when there is none.
    return ReadDocument(options.Positionals.at(0), model);
}

namespace {
void WriteOver(const std::string& fileName, const TDataModel& model, const std::optional<TDiskVersion>& read) {
    // Checked after the password was typed: that is when another program had time to write.
    if (read && ChangedOnDisk(fileName, *read))
        throw std::runtime_error(fileName + " was changed by another program since it was read; nothing written");
    // The backup count comes from the settings. Any backup problems WriteDocument collects go to
    // ReportBackupProblems with the file name.
    ReportBackupProblems(fileName, WriteDocument(fileName, model, BackupCountOrDefault()).BackupProblems);
}
} // namespace

void SaveCliDocument(const std::string& fileName, const std::optional<std::string>& passwordFile,
                     TNewPasswordSource source, TDataModel& model, const std::optional<TDiskVersion>& read) {
    TSecretString password;
    GetNewPassword(passwordFile, password, source);
    model.SetPassword(std::move(password));
    // "-" sends the whole tree's armour to standard output, with no version check and no backup.
    if (fileName == "-") {
        WriteStandardOutput(BuildDocumentArmour(*model.RootNode(), model.Password()));
        return;
    }
    WriteOver(fileName, model, read);
}

// No password is asked for: the model keeps the one it was read with.
void WriteBackCliDocument(const std::string& fileName, const TDataModel& model, const TDiskVersion& read) {
    WriteOver(fileName, model, read);
}
