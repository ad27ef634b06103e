/*
 * Turns an entry's attachments into what a printed page shows: a picture reference for a picture
 * asked for as a picture, otherwise a line with its name and size. Pictures are gathered into a
 * shared list under a URL made from the digest of their bytes, so whoever prints hands each one
 * over once.
 */
#include "tools/uprintedattachments.h"

#include "settings/umessages.h"

#include <algorithm>
#include <vector>

namespace {
constexpr std::string_view kPictureUrlScheme = "lockleaf-picture:";
} // namespace

TAttachmentLookup PrintedLookup(const TEntryTreeNode& entry, std::vector<TPagePicture>& pictures) {
    // The lookup keeps references to entry and pictures, so both must outlive it.
    return [&entry, &pictures](const std::string& name, bool picture) {
        TAttachmentHtml shown;
        const TAttachment* attachment = FindAttachment(entry, name);
        if (attachment == nullptr)
            return shown;
        if (!picture || !IsPictureMediaType(attachment->MediaType)) {
            shown.Kind = TAttachmentHtml::TKind::Text;
            shown.Text = TranslateFmt("printed.attachment", {attachment->Name, AttachmentSizeText(attachment->Size())});
            return shown;
        }
        shown.Kind = TAttachmentHtml::TKind::Picture;
        // Equal bytes give the same digest and so the same URL, which lets the any_of check
        // collapse duplicates across entries.
        shown.Url = std::string(kPictureUrlScheme) + Sha256Hex(*attachment);
        const bool known = std::any_of(pictures.begin(), pictures.end(),
                                       [&shown](const TPagePicture& known) { return known.Url == shown.Url; });
        if (!known)
            pictures.push_back({shown.Url, attachment->Bytes, attachment->MediaType});
        return shown;
    };
}

std::string AttachmentSizeText(std::size_t bytes) {
    if (bytes < 1024)
        return TranslateFmt("printed.size.bytes", {std::to_string(bytes)});
    const bool mebibytes = bytes >= 1024 * 1024;
    const std::size_t unit = mebibytes ? 1024 * 1024 : 1024;
    // A tenth while it tells something, "1.5 MiB" but "230 KiB"; the catalogue writes its decimal mark.
    const std::size_t tenths = (bytes * 10 + unit / 2) / unit;
    if (tenths >= 100)
        return TranslateFmt(mebibytes ? "printed.size.mib" : "printed.size.kib",
                            {std::to_string((bytes + unit / 2) / unit)});
    const std::vector<std::string> parts = {std::to_string(tenths / 10), std::to_string(tenths % 10)};
    return TranslateFmt(mebibytes ? "printed.size.mib.tenths" : "printed.size.kib.tenths", parts);
}
