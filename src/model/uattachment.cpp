/*
 * Builds and checks the files kept in an entry. MakeAttachment turns a name and bytes into an
 * attachment, making the name safe, guessing a media type and hashing the bytes. The name
 * functions keep every name within the rules IsAttachmentName tests, and FreeAttachmentName adds a
 * number when an entry already uses a name. AttachmentLink and AttachmentNameOfLink turn a name
 * into a note link and back, and the reading side checks the decoded name again.
 */
#include "model/uattachment.h"

#include "core/utextlines.h"
#include "core/uutf8text.h"
#include "model/uentrytreenode.h"

#include <algorithm>
#include <array>
#include <utility>

TByteSpan TAttachment::ByteSpan() const {
    const std::string_view bytes = View();
    // An attachment without bytes gives an empty span.
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

TAttachment MakeAttachment(std::string_view name, TSecretString&& bytes, std::string mediaType) {
    TAttachment attachment;
    attachment.Name = SafeAttachmentName(name);
    // The type is guessed from at most the first 16 bytes, and this must happen before the bytes
    // are moved away just below.
    attachment.MediaType =
        mediaType.empty() ? GuessMediaType(attachment.Name, bytes.View().substr(0, 16)) : std::move(mediaType);
    auto shared = std::make_shared<TSecretString>(std::move(bytes));
    attachment.Sha256 =
        SHA256_DigestOf(TByteSpan(reinterpret_cast<const std::uint8_t*>(shared->View().data()), shared->View().size()));
    attachment.Bytes = std::move(shared);
    return attachment;
}

namespace {
bool IsForbiddenNameByte(unsigned char c) {
    // Control bytes, DEL and both kinds of slash, tested on single bytes so that a multi-byte
    // character never matches.
    return c < 0x20 || c == 0x7F || c == '/' || c == '\\';
}
} // namespace

bool IsAttachmentName(std::string_view name) {
    if (name.empty() || name.size() > kMaxAttachmentNameBytes || name == "." || name == ".." || name.front() == ' ' ||
        name.back() == ' ' || !IsValidUtf8(name))
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return IsForbiddenNameByte(static_cast<unsigned char>(c)); });
}

std::string SafeAttachmentName(std::string_view name) {
    // A path from a drop or a command line: only its last part names the file.
    const std::size_t slash = name.find_last_of("/\\");
    // A name that ends in a slash keeps all its parts, so its slashes become "_" below: "dir/"
    // becomes "dir_".
    if (slash != std::string_view::npos && slash + 1 < name.size())
        name.remove_prefix(slash + 1);
    std::string safe;
    for (std::size_t pos = 0; pos < name.size();) {
        const std::size_t length = Utf8SequenceLength(name, pos);
        const auto c = static_cast<unsigned char>(name[pos]);
        // A byte that starts no valid sequence comes back as one of its own.
        if (length == 1 && (IsForbiddenNameByte(c) || c >= 0x80))
            safe += '_';
        else
            safe.append(name.substr(pos, length));
        pos += length;
    }
    const std::size_t first = safe.find_first_not_of(' ');
    // Blanks are stripped at both ends; an all-blank name becomes empty and ends up as "file".
    safe = first == std::string::npos ? std::string() : safe.substr(first, safe.find_last_not_of(' ') - first + 1);
    if (safe.size() > kMaxAttachmentNameBytes) {
        std::size_t cut = kMaxAttachmentNameBytes;
        // safe[cut] is the first byte dropped; while it is a continuation byte (10xxxxxx), the cut
        // moves back so that no character is split.
        while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xC0) == 0x80)
            --cut;
        safe.resize(cut);
    }
    // Anything that still fails IsAttachmentName, for example a blank exposed by the cut, falls
    // back to "file".
    if (safe.empty() || safe == "." || safe == ".." || !IsAttachmentName(safe))
        return "file";
    return safe;
}

std::string FreeAttachmentName(const TEntryTreeNode& entry, std::string_view wanted) {
    std::string name = SafeAttachmentName(wanted);
    if (FindAttachment(entry, name) == nullptr)
        return name;
    const std::size_t dot = name.rfind('.');
    // A dot at position 0 does not start an extension: ".profile" becomes ".profile (2)".
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string extension = hasExtension ? name.substr(dot) : std::string();
    std::string stem = hasExtension ? name.substr(0, dot) : name;
    // Counts up from 2 until a name is free: with "scan.pdf" and "scan (2).pdf" taken, "scan
    // (3).pdf" is returned.
    for (int number = 2;; ++number) {
        const std::string suffix = " (" + std::to_string(number) + ")" + extension;
        // Leaves room for the suffix in a name at the longest, cut at a character boundary.
        std::size_t keep = std::min(stem.size(), kMaxAttachmentNameBytes - suffix.size());
        // Moves keep back while stem[keep], the first byte cut off, is a continuation byte, so the
        // cut falls on a character boundary.
        while (keep > 0 && keep < stem.size() && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80)
            --keep;
        std::string candidate = stem.substr(0, keep) + suffix;
        if (FindAttachment(entry, candidate) == nullptr)
            return candidate;
    }
}

std::string GuessMediaType(std::string_view name, std::string_view firstBytes) {
    static constexpr std::pair<std::string_view, std::string_view> kMagic[] = {{"\x89PNG\r\n\x1a\n", "image/png"},
                                                                               {"\xFF\xD8\xFF", "image/jpeg"},
                                                                               {"GIF87a", "image/gif"},
                                                                               {"GIF89a", "image/gif"},
                                                                               {"%PDF-", "application/pdf"},
                                                                               {"BM", "image/bmp"}};
    // Content signatures are checked before the name, so a PNG named "photo.jpg" is still reported
    // as "image/png".
    for (const auto& [magic, type] : kMagic)
        if (firstBytes.starts_with(magic))
            return std::string(type);
    // WebP needs 12 bytes: a RIFF header, then the form type at offset 8.
    if (firstBytes.size() >= 12 && firstBytes.starts_with("RIFF") && firstBytes.substr(8, 4) == "WEBP")
        return "image/webp";
    static constexpr std::pair<std::string_view, std::string_view> kEndings[] = {
        {".png", "image/png"},       {".jpg", "image/jpeg"},       {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},       {".webp", "image/webp"},      {".bmp", "image/bmp"},
        {".svg", "image/svg+xml"},   {".pdf", "application/pdf"},  {".txt", "text/plain"},
        {".md", "text/markdown"},    {".html", "text/html"},       {".csv", "text/csv"},
        {".zip", "application/zip"}, {".json", "application/json"}};
    // Endings are matched against LowerCase(name) with the lowercase endings of the table; the
    // first ending that matches wins.
    const std::string lower = LowerCase(name);
    for (const auto& [ending, type] : kEndings)
        if (lower.ends_with(ending))
            return std::string(type);
    return "application/octet-stream";
}

bool IsPictureMediaType(std::string_view mediaType) {
    return mediaType == "image/png" || mediaType == "image/jpeg" || mediaType == "image/gif" ||
           mediaType == "image/webp" || mediaType == "image/bmp";
}

const TAttachment* FindAttachment(const TEntryTreeNode& entry, std::string_view name) {
    // A linear search that returns the first attachment whose name matches byte for byte.
    for (const TAttachment& attachment : entry.Attachments)
        if (attachment.Name == name)
            return &attachment;
    return nullptr;
}

std::string Sha256Hex(const TAttachment& attachment) {
    std::string hex;
    AppendHex(hex, attachment.Sha256.data(), attachment.Sha256.size());
    return hex;
}

namespace {
bool NeedsPercent(unsigned char c) {
    // Bytes 0x20 and below, DEL, "%" and the brackets, angle brackets and quote that would end a
    // Markdown link; bytes of 0x80 and up stay as they are.
    return c <= 0x20 || c == 0x7F || c == '%' || c == '(' || c == ')' || c == '[' || c == ']' || c == '<' || c == '>' ||
           c == '"';
}
} // namespace

std::string AttachmentLink(std::string_view name) {
    std::string link(kAttachmentScheme);
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Writes the byte as two uppercase hex digits: "my scan (1).png" becomes
        // "attachment:my%20scan%20%281%29.png".
        if (NeedsPercent(byte)) {
            link += '%';
            link += HexDigit(byte >> 4, THexCase::Upper);
            link += HexDigit(byte & 0xF, THexCase::Upper);
        } else {
            link += c;
        }
    }
    return link;
}

std::string AttachmentNameOfLink(std::string_view target) {
    if (!target.starts_with(kAttachmentScheme))
        return {};
    target.remove_prefix(kAttachmentScheme.size());
    std::string name;
    for (std::size_t i = 0; i < target.size(); ++i) {
        // Decodes "%" only when two more characters follow and both are hex digits; otherwise the
        // "%" is kept as a literal character.
        if (target[i] == '%' && i + 2 < target.size()) {
            const int high = HexDigitValue(target[i + 1]);
            const int low = HexDigitValue(target[i + 2]);
            if (high >= 0 && low >= 0) {
                name += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        name += target[i];
    }
    // The decoded name is checked again, so "%2F" decoding to "/" makes the link name nothing.
    return IsAttachmentName(name) ? name : std::string();
}
