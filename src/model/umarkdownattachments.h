// The attachments of an entry in the Markdown export: a folder "STEM.files" beside the entry's "STEM.md", one file
// per attachment under its name, and in the text each "attachment:NAME" link a relative link into that folder.
// The name cannot clash with another's: STEM starts with the entry's order number, which no sibling shares, and
// the folder of the entry's own children is "STEM".
#pragma once

#include "crypto/usecrets.h"
#include "model/uentrytreenode.h"

#include <string>
#include <string_view>

inline constexpr std::string_view kAttachmentFolderEnding = ".files";

// The text of entry as its .md file holds it: each link target "attachment:NAME" of an attachment entry holds
// becomes "FOLDER/NAME" (folderName: "STEM.files"), percent-encoded where a Markdown link target needs it.
// Links to attachments the entry does not hold stay as they are.
[[nodiscard]] TSecretString TextWithFileLinks(const TEntryTreeNode& entry, std::string_view folderName);

// The reverse for a text read from a .md file: a link target naming a file of folderName that entry holds as an
// attachment becomes "attachment:NAME" again.
[[nodiscard]] std::string TextWithAttachmentLinks(std::string_view text, const TEntryTreeNode& entry,
                                                  std::string_view folderName);

// Adds the regular files of folder to entry, in the order of their names: names made attachment names
// (SafeAttachmentName) and free among the entry's, media types guessed. A symbolic link is not followed, and
// folders, devices and the like are passed over. Raises std::runtime_error or ESystemFailure naming a file that
// cannot be read or is larger than an attachment may be.
void ReadAttachmentFolder(const std::string& folder, TEntryTreeNode& entry);
