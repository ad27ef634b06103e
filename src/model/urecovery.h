// Recovery copies: while a stored document is modified, the window writes it, encrypted under its own
// password, into the per-user state folder, so that a crash loses at most the last few seconds of typing.
#pragma once

#include "crypto/ulockleafcrypto.h"

#include <string>

class TDataModel;

// $XDG_STATE_HOME/KV-Lockleaf/recovery (~/.local/state/... when unset); %LOCALAPPDATA%\KV-Lockleaf\recovery
// on Windows.
[[nodiscard]] std::string RecoveryDir();
// The recovery copy of the document at documentPath: a hash of its absolute path, so that two documents of
// the same name never share one, followed by the document's file name, so that a person can tell.
[[nodiscard]] std::string RecoveryFileFor(const std::string& documentPath);

// Writes the model's tree under its password as the recovery copy of documentPath, owner-only, unless it is
// the tree written last time (lastWritten holds the digest of that tree and is updated). Returns whether it
// wrote. Raises std::runtime_error when the write fails.
bool WriteRecoveryCopy(const std::string& documentPath, const TDataModel& model, TSHA256Digest& lastWritten);
// Whether a recovery copy of documentPath exists that is newer than the document file.
[[nodiscard]] bool HasNewerRecoveryCopy(const std::string& documentPath);
// Reads the recovery copy under the model's password into the model (see LoadDocumentFile).
void ReadRecoveryCopy(const std::string& documentPath, TDataModel& model);
void DeleteRecoveryCopy(const std::string& documentPath);
