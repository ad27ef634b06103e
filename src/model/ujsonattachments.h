// The attachments of an entry in the JSON export: "attachments": [{"name", "type", "sha256", "data"}, ...], the
// bytes as Base64 on one line. An entry without attachments has no such member, so that a notebook without any
// exports as it did before attachments existed.
#pragma once

#include "crypto/usecrets.h"
#include "model/uentrytreenode.h"

#include <string>

class TJsonPull;

// Appends ",\n" and the member "attachments" of entry, indented by indent, with one line per attachment; nothing
// when entry has none.
void AppendJsonAttachments(TSecretString& out, const TEntryTreeNode& entry, const std::string& indent);

// Reads the value of an "attachments" member (its name just read) into entry: each file's name made safe and
// free among the entry's, its bytes decoded straight from the text and checked against its "sha256". Raises
// std::runtime_error with an English message naming the entry and the file when a hash does not match or a file
// is larger than an attachment may be, and when the value is not of the export's shape.
void ReadJsonAttachments(TJsonPull& json, TEntryTreeNode& entry);
