#include "tools/uembeddedattachments.h"

#include "crypto/ulockleafcrypto.h"

#include <charconv>
#include <string>

namespace {

// Only the renderer's own attributes hold an unescaped quote, so a note's text can never make this sequence.
constexpr std::string_view kStandIn = "\"lockleaf-embed:";
constexpr char kPictureKind = 'p';
constexpr char kFileKind = 'f';

std::string StandIn(char kind, std::size_t index) {
    return std::string(kStandIn.substr(1)) + kind + ':' + std::to_string(index);
}

void AppendBase64(TSecretString& out, const TAttachment& attachment) {
    if (attachment.Size() == 0)
        return;
    // One line as long as the whole text: no line break inside the URL but the one after it, which is cut off.
    const std::size_t width = (attachment.Size() + 2) / 3 * 4;
    const std::size_t start = out.Size();
    out.Resize(start + Base64LinesLength(attachment.Size(), width));
    const std::size_t written = Base64EncodeLinesTo(attachment.ByteSpan(), width, out.Data() + start);
    out.Resize(start + written - 1);
}

struct TStandIn {
    char Kind = 0;
    std::size_t Index = 0;
    std::size_t Length = 0; // of "K:N" after the prefix; 0: no stand-in
};

// "p:3" or "f:0" followed by the closing quote, with an index below count.
TStandIn ReadStandIn(std::string_view rest, std::size_t count) {
    TStandIn standIn;
    // At least four bytes are needed: the kind, ":", one digit and the closing quote.
    if (rest.size() < 4 || (rest[0] != kPictureKind && rest[0] != kFileKind) || rest[1] != ':')
        return standIn;
    const char* const end = rest.data() + rest.size();
    const auto [stop, error] = std::from_chars(rest.data() + 2, end, standIn.Index);
    if (error != std::errc() || stop == end || *stop != '"' || standIn.Index >= count)
        return standIn;
    standIn.Kind = rest[0];
    standIn.Length = static_cast<std::size_t>(stop - rest.data());
    return standIn;
}

} // namespace

TAttachmentLookup EmbeddingLookup(const TEntryTreeNode& entry) {
    // The entry is captured by reference, so the lookup must not outlive it. The first attachment
    // with the name wins; an unknown name leaves the result Absent.
    return [&entry](const std::string& name, bool picture) {
        TAttachmentHtml shown;
        for (std::size_t index = 0; index < entry.Attachments.size(); ++index) {
            const TAttachment& attachment = entry.Attachments[index];
            if (attachment.Name != name)
                continue;
            if (picture && IsPictureMediaType(attachment.MediaType)) {
                shown.Kind = TAttachmentHtml::TKind::Picture;
                shown.Url = StandIn(kPictureKind, index);
            } else {
                shown.Kind = TAttachmentHtml::TKind::Link;
                shown.Url = StandIn(kFileKind, index);
                shown.Download = true;
            }
            break;
        }
        return shown;
    };
}

void AppendEmbeddingAttachments(TSecretString& out, std::string_view html, const TEntryTreeNode& entry) {
    std::size_t from = 0;
    // from marks how much of html has already been copied to out.
    for (std::size_t at = html.find(kStandIn); at != std::string_view::npos; at = html.find(kStandIn, from)) {
        const std::size_t afterPrefix = at + kStandIn.size();
        const TStandIn standIn = ReadStandIn(html.substr(afterPrefix), entry.Attachments.size());
        // Text that only looks like the prefix is copied as it stands, and the search resumes
        // after it.
        if (standIn.Length == 0) {
            out.Append(html.substr(from, afterPrefix - from));
            from = afterPrefix;
            continue;
        }
        const TAttachment& attachment = entry.Attachments[standIn.Index];
        // Copies up to and including the opening quote; from then skips "K:N", which leaves the
        // closing quote to be copied with the next piece.
        out.Append(html.substr(from, at + 1 - from));
        out.Append("data:");
        out.Append(standIn.Kind == kPictureKind ? std::string_view(attachment.MediaType) : "application/octet-stream");
        out.Append(";base64,");
        AppendBase64(out, attachment);
        from = afterPrefix + standIn.Length;
    }
    out.Append(html.substr(from));
}
