// A page that carries its entry's files inside itself: pictures as data: URLs, other files as links that save
// them. The renderer only ever sees short stand-ins for the files; the bytes go straight from the attachment into
// the page's own secret buffer, never through the renderer's strings, which are not wiped as they grow.
#pragma once

#include "crypto/usecrets.h"
#include "model/uentrytreenode.h"
#include "tools/uattachmentlookup.h"

#include <string_view>

// What entry's attachments become on a saved page: a picture the window would show (IsPictureMediaType) as an
// image, anything else (SVG included: a program, not a picture) as a link that saves it under its name.
[[nodiscard]] TAttachmentLookup EmbeddingLookup(const TEntryTreeNode& entry);

// Appends html, rendered with EmbeddingLookup(entry), to out with each stand-in replaced by its file's bytes.
void AppendEmbeddingAttachments(TSecretString& out, std::string_view html, const TEntryTreeNode& entry);
