// Reading and writing a document file while remembering which version of it is on the disk, and keeping the
// backups when a write replaces it.
#pragma once

#include "model/udiskversion.h"

#include <string>
#include <vector>

class TDataModel;

// Replaces the model's tree by the file's (see LoadDocumentFile) and returns the version read.
[[nodiscard]] TDiskVersion ReadDocument(const std::string& fileName, TDataModel& model);

// What a write left on the disk: the version written, and every backup that could not be kept as asked (one
// English sentence each; empty when all were).
struct TWrittenDocument {
    TDiskVersion Version;
    std::vector<std::string> BackupProblems;
};

// Writes armour, a document's whole text, as fileName, keeping the file it replaces as backup 1 (backupCount 0:
// no backups). Does not check for another writer: callers compare first.
[[nodiscard]] TWrittenDocument WriteDocumentArmour(const std::string& fileName, const std::string& armour,
                                                   int backupCount);

// Writes the model's tree under its password. An existing file is first kept as backup 1 (backupCount 0: no
// backups). Does not check for another writer: callers compare first.
[[nodiscard]] TWrittenDocument WriteDocument(const std::string& fileName, const TDataModel& model, int backupCount);
