// A file kept inside an entry (a screenshot, a scanned letter, a PDF): encrypted with the notebook like the
// entry's text, never lying beside it in the clear.
#pragma once

#include "crypto/ulockleafcrypto.h"
#include "crypto/usecrets.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TEntryTreeNode;

struct TAttachment {
    std::string Name;      // a file name without folders, unique among its entry's attachments (IsAttachmentName)
    std::string MediaType; // "image/png", ...; "application/octet-stream" when not known
    // Never changed once made, so that copies of the tree (a recovery copy's snapshot, a merge base) share the
    // bytes instead of doubling them; wiped when the last copy lets go.
    std::shared_ptr<const TSecretString> Bytes;
    TSHA256Digest Sha256{}; // of Bytes

    [[nodiscard]] std::size_t Size() const { return Bytes != nullptr ? Bytes->Size() : 0; }
    [[nodiscard]] std::string_view View() const { return Bytes != nullptr ? Bytes->View() : std::string_view(); }
    [[nodiscard]] TByteSpan ByteSpan() const;
    // Whether both hold the same bytes (by their hash).
    [[nodiscard]] bool SameBytes(const TAttachment& other) const { return Sha256 == other.Sha256; }
};

// An attachment of those bytes under name (made an attachment name with SafeAttachmentName), its media type
// guessed from the name and the first bytes when mediaType is empty, its hash computed.
[[nodiscard]] TAttachment MakeAttachment(std::string_view name, TSecretString&& bytes, std::string mediaType = {});

// Whether name can name an attachment: 1 to kMaxAttachmentNameBytes bytes of valid UTF-8, no control characters,
// no "/" or "\", not "." or "..", no blank at either end. Such a name is safe as a file name in any folder.
inline constexpr std::size_t kMaxAttachmentNameBytes = 200;
[[nodiscard]] bool IsAttachmentName(std::string_view name);
// name made one: folders dropped, forbidden characters replaced by "_", cut at a character boundary; "file"
// when nothing is left.
[[nodiscard]] std::string SafeAttachmentName(std::string_view name);
// wanted (made safe), or "stem (2).ext", "stem (3).ext", ... when entry already has an attachment of that name.
[[nodiscard]] std::string FreeAttachmentName(const TEntryTreeNode& entry, std::string_view wanted);

// The media type of a file by its first bytes (PNG, JPEG, GIF, WebP, BMP, PDF) or else its name's ending.
[[nodiscard]] std::string GuessMediaType(std::string_view name, std::string_view firstBytes);
// Whether the window may decode and show it as a picture. SVG is not among them: it is a program, kept as a file.
[[nodiscard]] bool IsPictureMediaType(std::string_view mediaType);

// The attachment of entry named name, or null.
[[nodiscard]] const TAttachment* FindAttachment(const TEntryTreeNode& entry, std::string_view name);
[[nodiscard]] std::string Sha256Hex(const TAttachment& attachment);

// The link a note uses to show or offer an attachment of its own entry: "attachment:NAME", NAME with blanks and
// the characters Markdown would take as the link's end percent-encoded.
inline constexpr std::string_view kAttachmentScheme = "attachment:";
[[nodiscard]] std::string AttachmentLink(std::string_view name);
// The name an "attachment:" link names, or empty when target is no such link.
[[nodiscard]] std::string AttachmentNameOfLink(std::string_view target);

// The most a single attachment may hold, whatever the settings say: a 32-bit reader must still be able to hold
// the document.
inline constexpr std::size_t kMaxAttachmentBytesEver = std::size_t{1} << 30;
