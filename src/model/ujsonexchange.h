// The JSON export of a document: {"entries": [{"title", "content", "attachments": [...], "children": [...]}, ...]},
// the top-level entries in order with all their descendants (see ujsonattachments.h for the attachments). The
// writer is deterministic, so export -> import -> export gives the same bytes.
#pragma once

#include "crypto/usecrets.h"

#include <string>

class TDataModel;
class TEntryTreeNode;

// The children of root (not root itself) as JSON text, UTF-8, ending with a line break. The text holds every
// note and file in the clear, so it is built where growing it leaves no copies behind.
[[nodiscard]] TSecretString EntriesToJsonText(const TEntryTreeNode& root);
// The same text as a plain string, which its caller must not keep: a copy nothing wipes.
[[nodiscard]] std::string EntriesToJson(const TEntryTreeNode& root);

// Appends the entries of a JSON export below the root of model. Raises std::runtime_error with an English
// message when the text is not JSON or not of the export's shape, and when an attachment does not match its hash.
void EntriesFromJson(const std::string& json, TDataModel& model);
