/*
 * Connects TDataModel to document files and keeps the TDiskVersion of each read or write. A write
 * returns the version written together with any backup problems.
 */
#include "model/udocumentstore.h"

#include "core/ufileio.h"
#include "model/ubackups.h"
#include "model/udatamodel.h"
#include "model/udocumentio.h"

TDiskVersion ReadDocument(const std::string& fileName, TDataModel& model) {
    TDiskVersion version;
    model.LoadFromFile(fileName, &version);
    return version;
}

TWrittenDocument WriteDocumentArmour(const std::string& fileName, const std::string& armour, int backupCount) {
    // Commit runs only if WriteFileAtomic returns; when it throws, nothing after it runs.
    TPendingBackup backup(fileName, backupCount);
    WriteFileAtomic(fileName, armour, TFileMode::OwnerOnly);
    TWrittenDocument written;
    written.BackupProblems = backup.Commit();
    // Hashed from the armour in memory; the file is not read again.
    written.Version = DiskVersionOf(fileName, armour);
    return written;
}

TWrittenDocument WriteDocument(const std::string& fileName, const TDataModel& model, int backupCount) {
    return WriteDocumentArmour(fileName, BuildDocumentArmour(*model.RootNode(), model.Password()), backupCount);
}
