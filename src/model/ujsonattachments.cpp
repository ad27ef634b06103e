/*
 * Writes an entry's attachments as a JSON array of objects holding name, type, SHA-256 hex and
 * Base64 data, and reads such an array back from a pull parser into the entry. Reading gathers
 * each object's members into a TReadAttachment in whatever order they come, skipping unknown ones,
 * and then AddAttachment makes the attachment and checks it against the hash when one was given. A
 * malformed structure throws through Invalid; oversized data and a hash mismatch throw naming the
 * entry by its title path.
 */
#include "model/ujsonattachments.h"

#include "core/utextlines.h"
#include "lockleaf_version.h"
#include "model/ujsonpull.h"
#include "model/ujsonstring.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {
void AppendAttachment(TSecretString& out, const TAttachment& attachment) {
    out.Append("{\"name\": ");
    AppendJsonString(out, attachment.Name);
    out.Append(", \"type\": ");
    AppendJsonString(out, attachment.MediaType);
    out.Append(", \"sha256\": \"");
    out.Append(Sha256Hex(attachment));
    out.Append("\", \"data\": \"");
    // One line as long as the text: the encoder writes a line break after it, which the closing quote replaces.
    const std::size_t chars = (attachment.Size() + 2) / 3 * 4;
    const std::size_t start = out.Size();
    // For 5 bytes chars is (5 + 2) / 3 * 4 = 8. The line width is at least 4, so an empty
    // attachment still asks for lines of four characters.
    out.Resize(start + Base64LinesLength(attachment.Size(), std::max<std::size_t>(chars, 4)));
    if (attachment.Size() > 0)
        (void)Base64EncodeLinesTo(attachment.ByteSpan(), chars, out.Data() + start);
    // Cutting back to start + chars drops the encoder's line break; an empty attachment leaves an
    // empty string.
    out.Resize(start + chars);
    out.Append("\"}");
}

[[noreturn]] void Invalid(const std::string& why) {
    throw std::runtime_error("Not a " LOCKLEAF_PRODUCT_NAME " JSON export: " + why);
}

std::string PathOf(const TEntryTreeNode& entry) {
    std::string path;
    for (const TEntryTreeNode* step = &entry; step->Parent != nullptr; step = step->Parent)
        path = step->Title + (path.empty() ? "" : " > " + path);
    return path;
}

std::optional<TSHA256Digest> DigestOfHex(std::string_view hex) {
    TSHA256Digest digest{};
    // Two hex digits per digest byte; any other length, or any character that is not a digit,
    // gives nothing, which AddAttachment reports as a mismatch.
    if (hex.size() != 2 * digest.size())
        return std::nullopt;
    for (std::size_t i = 0; i < digest.size(); ++i) {
        const int high = HexDigitValue(hex[2 * i]);
        const int low = HexDigitValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "a3" gives 10 * 16 + 3 = 163.
        digest[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return digest;
}

// A media type as the document keeps it: printable ASCII without blanks, of a sane length; else guessed again.
std::string MediaTypeOf(const std::string& type) {
    constexpr std::size_t kMaxMediaType = 127;
    // Spaces and control characters fail c > 0x20, and bytes of 0x80 and above fail one test or
    // the other, whether char is signed or not.
    const bool sane = type.size() <= kMaxMediaType &&
                      std::all_of(type.begin(), type.end(), [](char c) { return c > 0x20 && c < 0x7F; });
    return sane ? type : std::string();
}

struct TReadAttachment {
    // Optional, so that a missing name or hash can be told apart from an empty one.
    std::optional<std::string> Name;
    std::string Type;
    std::optional<std::string> Sha256;
    TSecretString Bytes;
};

// A string member's value, or nothing for null.
std::optional<std::string> StringMember(TJsonPull& json, const char* member) {
    switch (json.Next()) {
    case TJsonToken::String:
        return json.Value();
    case TJsonToken::Null:
        return std::nullopt;
    default:
        Invalid(std::string("an attachment's \"") + member + "\" is not a string");
    }
}

// The Base64 text is decoded where it lies in the JSON text, straight into the attachment's own buffer.
TSecretString DataMember(TJsonPull& json, const TEntryTreeNode& entry) {
    const TJsonToken token = json.NextInPlace();
    if (token == TJsonToken::Null)
        return {};
    if (token != TJsonToken::String)
        Invalid("an attachment's \"data\" is not a string");
    const std::string_view text = json.StringView();
    // The bound is checked on the Base64 length before anything is decoded: 4 characters stand for
    // at most 3 bytes.
    if (text.size() / 4 * 3 > kMaxAttachmentBytesEver)
        throw std::runtime_error("An attachment of the entry \"" + PathOf(entry) + "\" is larger than " +
                                 std::to_string(kMaxAttachmentBytesEver >> 20) + " MiB");
    TSecretString bytes;
    // Sized for the most the text can hold, then cut to what the decoder wrote. The Base64 text
    // left in the JSON buffer is wiped afterwards.
    bytes.Resize(Base64DecodedCapacity(text));
    bytes.Resize(Base64DecodeLenientInto(text, reinterpret_cast<std::uint8_t*>(bytes.Data())));
    json.WipeValue();
    return bytes;
}

void AddAttachment(TReadAttachment&& read, TEntryTreeNode& entry) {
    // A missing or null name fails the whole read, even when the data is present.
    if (!read.Name)
        Invalid("an attachment of the entry \"" + PathOf(entry) + "\" has no name");
    TAttachment attachment =
        MakeAttachment(FreeAttachmentName(entry, *read.Name), std::move(read.Bytes), MediaTypeOf(read.Type));
    // A null or missing hash skips this check.
    if (read.Sha256) {
        const std::optional<TSHA256Digest> expected = DigestOfHex(*read.Sha256);
        if (!expected || *expected != attachment.Sha256)
            throw std::runtime_error("The attachment \"" + *read.Name + "\" of the entry \"" + PathOf(entry) +
                                     "\" does not match its SHA-256 hash");
    }
    entry.Attachments.push_back(std::move(attachment));
}
} // namespace

void AppendJsonAttachments(TSecretString& out, const TEntryTreeNode& entry, const std::string& indent) {
    if (entry.Attachments.empty())
        return;
    // The leading comma follows the entry's previous member; an entry without attachments gets no
    // member at all.
    out.Append(",\n" + indent + "\"attachments\": [\n");
    for (std::size_t i = 0; i < entry.Attachments.size(); ++i) {
        out.Append(indent + "  ");
        AppendAttachment(out, entry.Attachments[i]);
        out.Append(i + 1 < entry.Attachments.size() ? ",\n" : "\n");
    }
    out.Append(indent + "]");
}

void ReadJsonAttachments(TJsonPull& json, TEntryTreeNode& entry) {
    const TJsonToken list = json.Next();
    // A null list counts as no attachments.
    if (list == TJsonToken::Null)
        return;
    if (list != TJsonToken::BeginArray)
        Invalid("\"attachments\" is not an array");
    for (TJsonToken token = json.Next(); token != TJsonToken::EndArray; token = json.Next()) {
        if (token != TJsonToken::BeginObject)
            Invalid("an attachment is not an object");
        TReadAttachment read;
        for (TJsonToken member = json.Next(); member != TJsonToken::EndObject; member = json.Next()) {
            // Within an object each token is a member's name, and the call that follows reads its
            // value.
            const std::string name = json.Value();
            if (name == "name")
                read.Name = StringMember(json, "name");
            else if (name == "type")
                read.Type = StringMember(json, "type").value_or(std::string());
            else if (name == "sha256")
                read.Sha256 = StringMember(json, "sha256");
            else if (name == "data")
                read.Bytes = DataMember(json, entry);
            else
                json.SkipValue();
        }
        AddAttachment(std::move(read), entry);
    }
}
