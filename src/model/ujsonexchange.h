// The JSON export of a document: {"entries": [{"title", "content", "children": [...]}, ...]}, the top-level
// entries in order with all their descendants. The writer is deterministic, so export -> import -> export
// gives the same bytes.
#pragma once

#include <string>

class TDataModel;
class TEntryTreeNode;

// The children of root (not root itself) as JSON text, UTF-8, ending with a line break.
[[nodiscard]] std::string EntriesToJson(const TEntryTreeNode& root);

// Appends the entries of a JSON export below the root of model. Raises std::runtime_error with an English
// message when the text is not JSON or not of the export's shape.
void EntriesFromJson(const std::string& json, TDataModel& model);
