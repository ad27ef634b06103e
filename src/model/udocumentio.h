// The document file: the entry tree, as its XML (udocumentxml.h) encrypted into the file armour, on the disk.
#pragma once

#include "crypto/usecrets.h"
#include "model/udiskversion.h"
#include "model/uentrytreenode.h"

#include <memory>
#include <string>
#include <string_view>

// Writes root's tree under password. The previous file is replaced only once the new one is complete; a new
// file is readable by its owner only.
void SaveDocumentFile(const std::string& fileName, const TEntryTreeNode& root, const TSecretString& password);
// The tree of the file, read under password, in a root of its own titled rootTitle: nothing changes until the
// whole file has been read. version, if given, receives the version of the file read.
[[nodiscard]] std::unique_ptr<TEntryTreeNode> LoadDocumentFile(const std::string& fileName,
                                                               const TSecretString& password,
                                                               const std::string& rootTitle,
                                                               TDiskVersion* version = nullptr);

// The file's text for root's tree under password.
[[nodiscard]] std::string BuildDocumentArmour(const TEntryTreeNode& root, const TSecretString& password);
// The tree in armour, a document file's text read already, read under password into a root titled rootTitle.
// The armour is only read: a caller that must keep it (a locked document, until the password is right) makes
// no copy of it.
[[nodiscard]] std::unique_ptr<TEntryTreeNode> LoadDocumentArmour(std::string_view armour, const TSecretString& password,
                                                                 const std::string& rootTitle);

// Whether the file at fileName (a symbolic link followed) is a regular file that starts as a document file
// does: its first line is the file armour's header (after a byte order mark or blank space, if any). Reads only
// the file's first bytes; false for anything that cannot be read.
[[nodiscard]] bool IsDocumentFile(const std::string& fileName);
// IsDocumentFile, and the armour's end marker is among the file's last bytes: a file another program is still
// writing, or left half-written, is not. Reads only the first and last bytes; no password is needed, so that a
// file no password could open is told from one written under another password without asking for one.
[[nodiscard]] bool LooksLikeWholeDocument(const std::string& fileName);
