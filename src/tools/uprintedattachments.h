// A page for paper: the entry's pictures are drawn, its other files named with their size, as paper offers no file
// to save. The page names each picture by a URL of its own; whoever prints it decodes the bytes and hands the
// pictures to the page under those URLs.
#pragma once

#include "crypto/usecrets.h"
#include "model/uentrytreenode.h"
#include "tools/uattachmentlookup.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct TPagePicture {
    std::string Url;
    std::shared_ptr<const TSecretString> Bytes;
    std::string MediaType;
};

// What entry's attachments become on paper. Each picture shown is added to pictures once (by its bytes), however
// many entries show it.
[[nodiscard]] TAttachmentLookup PrintedLookup(const TEntryTreeNode& entry, std::vector<TPagePicture>& pictures);

// "12 KiB", "3.4 MiB", in the catalogue's language.
[[nodiscard]] std::string AttachmentSizeText(std::size_t bytes);
