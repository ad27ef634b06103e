// Opening and writing a document the way every command of kv-lockleaf-cli does.
#pragma once

#include "cli/uclipassword.h"
#include "model/udatamodel.h"
#include "model/udiskversion.h"

#include <optional>
#include <string>

struct TCliOptions;

// Reads the first positional argument's document into model under the password from --password-file, a
// password command or the terminal; returns the version read.
TDiskVersion OpenCliDocument(const TCliOptions& options, TDataModel& model);

// Writes model to fileName ("-": its armour to standard output) under a new password from passwordFile, a
// password command or the terminal as source allows. read: the version the model was read from, which must still
// be on the disk. An existing file is kept as a backup.
void SaveCliDocument(const std::string& fileName, const std::optional<std::string>& passwordFile,
                     TNewPasswordSource source, TDataModel& model,
                     const std::optional<TDiskVersion>& read = std::nullopt);

// Writes model back to the file it was read from (version read), under the password it was read with; an
// existing file is kept as a backup, and nothing is written when another program changed the file meanwhile.
void WriteBackCliDocument(const std::string& fileName, const TDataModel& model, const TDiskVersion& read);
