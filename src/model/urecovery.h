// Recovery copies: while a stored document is modified, each window writes it, encrypted under its own
// password, into the per-user state folder, so that a crash loses at most the last few seconds of typing. Every
// window has a copy of its own, so that two windows on one document never write over each other's.
#pragma once

#include "crypto/usecrets.h"

#include <string>
#include <vector>

class TDataModel;
class TEntryTreeNode;

// $XDG_STATE_HOME/KV-Lockleaf/recovery (~/.local/state/... when unset); %LOCALAPPDATA%\KV-Lockleaf\recovery
// on Windows.
[[nodiscard]] std::string RecoveryDir();
// A name for one window's copies, unlike any other window's: its process and a random part.
[[nodiscard]] std::string NewRecoveryWindowId();
// The recovery copy of the document at documentPath kept by the window windowId: a hash of the document's
// absolute path, so that two documents of the same name never share one, the window, and the document's file
// name, so that a person can tell.
[[nodiscard]] std::string RecoveryFileFor(const std::string& documentPath, const std::string& windowId);
// Every window's copies of the document at documentPath (of windows still open or long gone), the newest first.
[[nodiscard]] std::vector<std::string> RecoveryCopiesOf(const std::string& documentPath);
// Those of them newer than the document's file: the ones to offer.
[[nodiscard]] std::vector<std::string> NewerRecoveryCopiesOf(const std::string& documentPath);

// Writes root's tree under password as the recovery copy copyPath, owner-only, in an owner-only folder. Raises
// std::runtime_error when the write fails. Takes long for a large tree: a window calls it on a worker thread
// with a tree of its own.
void WriteRecoveryCopy(const std::string& copyPath, const TEntryTreeNode& root, const TSecretString& password);
// Reads the recovery copy under the model's password into the model (see LoadDocumentFile).
void ReadRecoveryCopy(const std::string& copyPath, TDataModel& model);
void DeleteRecoveryCopy(const std::string& copyPath);
