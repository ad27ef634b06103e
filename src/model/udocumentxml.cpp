#include "model/udocumentxml.h"

#include "core/utextlines.h"
#include "core/uutf8text.h"
#include "crypto/ulockleafcrypto.h"
#include "lockleaf_version.h"
#include "model/udamageddocument.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Parsed as a fragment so that text and elements beside the document element stay in the tree, where
// CheckWellFormed refuses them; the library would drop them quietly otherwise.
// White space is kept so that titles and texts come back with their leading blanks and blank lines, and
// comments and processing instructions stay in the tree because they count as a first child node.
// References are decoded by DecodeReferences: the library would end a text at a reference to U+0000. Line
// breaks become LF in ElementText, as the library would make them, without moving the text in place.
constexpr unsigned kReadOptions = (pugi::parse_default & ~(pugi::parse_escapes | pugi::parse_eol)) |
                                  pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_pi | pugi::parse_fragment;

bool IsElementNamed(pugi::xml_node node, const char* name) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

pugi::xml_node FirstDescendantElement(pugi::xml_node element, const char* name) {
    return element.find_node([name](pugi::xml_node node) { return IsElementNamed(node, name); });
}

constexpr std::array<bool, 256> kNeedsEscape = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[c] = true;
    table['&'] = table['<'] = table['>'] = true;
    return table;
}();

constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// Whether any of the eight bytes is below limit (at most 0x80). Exact for "any", which is all the scan needs.
constexpr bool AnyByteBelow(std::uint64_t bytes, std::uint8_t limit) {
    return ((bytes - kEveryByte * limit) & ~bytes & kHighBits) != 0;
}

constexpr bool AnyByteIs(std::uint64_t bytes, char c) {
    return AnyByteBelow(bytes ^ (kEveryByte * static_cast<std::uint8_t>(c)), 1);
}

// Texts are mostly bytes that need nothing; looking at eight at once finds the next one that does several
// times faster than a table lookup per byte.
std::size_t FindNeedsEscape(std::string_view text, std::size_t pos) {
    for (;;) {
        for (std::uint64_t bytes; pos + 8 <= text.size(); pos += 8) {
            std::memcpy(&bytes, text.data() + pos, 8);
            if (AnyByteBelow(bytes, 0x20) | AnyByteIs(bytes, '&') | AnyByteIs(bytes, '<') | AnyByteIs(bytes, '>'))
                break;
        }
        const std::size_t end = std::min(pos + 8, text.size());
        for (; pos < end; ++pos)
            if (kNeedsEscape[static_cast<unsigned char>(text[pos])])
                return pos;
        if (pos == text.size())
            return pos;
    }
}

void AppendHexReference(TSecretString& out, unsigned char c) {
    char reference[6] = {'&', '#', 'x'};
    std::size_t size = 3;
    if (c >= 0x10)
        reference[size++] = HexDigit(c >> 4, THexCase::Upper);
    reference[size++] = HexDigit(c, THexCase::Upper);
    reference[size++] = ';';
    out.Append(std::string_view(reference, size));
}

void AppendEscaped(TSecretString& out, std::string_view text) {
    std::size_t runStart = 0;
    for (std::size_t i = FindNeedsEscape(text, 0); i < text.size(); i = FindNeedsEscape(text, i)) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A CR LF stays as it is, inside the run.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            i += 2;
            continue;
        }
        out.Append(text.substr(runStart, i - runStart));
        switch (c) {
        case '&':
            out.Append("&amp;");
            break;
        case '<':
            out.Append("&lt;");
            break;
        case '>':
            out.Append("&gt;");
            break;
        case '\r':
        case '\n':
            out.Append("\r\n");
            break;
        default:
            AppendHexReference(out, c);
        }
        runStart = ++i;
    }
    out.Append(text.substr(runStart));
}

// The format ignores white space between elements; indenting deeper entries by one more tab each would make a
// deep tree's file grow with the square of its depth.
constexpr std::size_t kMaxIndent = 16;

void AppendTabs(TSecretString& out, std::size_t count) {
    constexpr std::string_view kTabs = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    static_assert(kTabs.size() == kMaxIndent);
    out.Append(kTabs.substr(0, std::min(count, kMaxIndent)));
}

// Attachments follow the title and text, where readers that know only those two pass over them. Their bytes go in
// as Base64 in lines, so that no reader meets one giant line.
constexpr std::size_t kAttachmentLineWidth = 76;
constexpr std::string_view kAttachmentOpen = "<attachment name=\"";
constexpr std::string_view kAttachmentTypeAttribute = "\" type=\"";
constexpr std::string_view kAttachmentHashAttribute = "\" sha256=\"";
constexpr std::string_view kAttachmentClose = "</attachment>\n";
constexpr std::size_t kAttachmentMarkup = 100;

void AppendAttributeEscaped(TSecretString& out, std::string_view value) {
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c >= 0x20 && c != '&' && c != '<' && c != '>' && c != '"')
            continue;
        out.Append(value.substr(runStart, i - runStart));
        if (c == '&')
            out.Append("&amp;");
        else if (c == '<')
            out.Append("&lt;");
        else if (c == '>')
            out.Append("&gt;");
        else if (c == '"')
            out.Append("&quot;");
        else
            AppendHexReference(out, c);
        runStart = i + 1;
    }
    out.Append(value.substr(runStart));
}

void AppendAttachments(TSecretString& out, const TEntryTreeNode& entry, std::size_t depth) {
    for (const TAttachment& attachment : entry.Attachments) {
        AppendTabs(out, depth);
        out.Append(kAttachmentOpen);
        AppendAttributeEscaped(out, attachment.Name);
        out.Append(kAttachmentTypeAttribute);
        AppendAttributeEscaped(out, attachment.MediaType);
        out.Append(kAttachmentHashAttribute);
        out.Append(Sha256Hex(attachment));
        out.Append("\">\n");
        const std::size_t start = out.Size();
        out.Resize(start + Base64LinesLength(attachment.Size(), kAttachmentLineWidth));
        const std::size_t written =
            Base64EncodeLinesTo(attachment.ByteSpan(), kAttachmentLineWidth, out.Data() + start);
        out.Resize(start + written);
        AppendTabs(out, depth);
        out.Append(kAttachmentClose);
    }
}

std::size_t AttachmentsSize(const TEntryTreeNode& entry) {
    std::size_t size = 0;
    for (const TAttachment& attachment : entry.Attachments)
        size += kAttachmentMarkup + 2 * kMaxIndent + 2 * (attachment.Name.size() + attachment.MediaType.size()) +
                Base64LinesLength(attachment.Size(), kAttachmentLineWidth);
    return size;
}

void CheckUtf8(const TEntryTreeNode& entry) {
    if (!IsValidUtf8(entry.Title) || !IsValidUtf8(entry.Content))
        throw std::runtime_error("An entry's title or text is not valid UTF-8 text");
}

// The start of an entry up to where its children go.
void AppendEntryHead(TSecretString& out, const TEntryTreeNode& entry, std::size_t depth) {
    CheckUtf8(entry);
    AppendTabs(out, depth);
    out.Append("<entry>\n");
    AppendTabs(out, depth + 1);
    out.Append("<title>");
    AppendEscaped(out, entry.Title);
    out.Append("</title>\n");
    AppendTabs(out, depth + 1);
    out.Append("<content type=\"text\">");
    AppendEscaped(out, entry.Content);
    out.Append("</content>\n");
    AppendAttachments(out, entry, depth + 1);
}

void AppendEntryTail(TSecretString& out, std::size_t depth) {
    AppendTabs(out, depth);
    out.Append("</entry>\n");
}

// Laid out as the library serialises a tree of entry elements when it indents by tabs and leaves the
// escaping to EscapeXmlText: one element per line, one tab per level up to kMaxIndent, texts between their tags.
void AppendEntry(TSecretString& out, const TEntryTreeNode& entry, std::size_t depth) {
    struct TFrame {
        const TEntryTreeNode* Node;
        std::size_t Next;
    };
    AppendEntryHead(out, entry, depth);
    std::vector<TFrame> stack{{&entry, 0}};
    while (!stack.empty()) {
        TFrame& top = stack.back();
        const std::size_t level = depth + stack.size() - 1;
        if (top.Next == top.Node->Children.size()) {
            AppendEntryTail(out, level);
            stack.pop_back();
            continue;
        }
        const TEntryTreeNode* child = top.Node->Children[top.Next++].get();
        AppendEntryHead(out, *child, level + 1);
        stack.push_back({child, 0});
    }
}

// Enough for the whole document unless many characters need escaping.
std::size_t ExpectedSize(const TEntryTreeNode& root, std::size_t depth) {
    constexpr std::size_t kMarkup = 80;
    const auto entrySize = [](const TEntryTreeNode& entry, std::size_t level) {
        const std::size_t text = entry.Title.size() + entry.Content.size();
        return text + text / 8 + kMarkup + 4 * std::min(level, kMaxIndent) + AttachmentsSize(entry);
    };
    std::size_t size = entrySize(root, depth);
    ForEachDescendant(root, [&](const TEntryTreeNode& entry, int level) {
        size += entrySize(entry, depth + static_cast<std::size_t>(level));
    });
    return size;
}

// The notebook's dictionary goes after the entries, where readers that know only entries pass over it; a
// document without words is written exactly as before there were any.
constexpr std::string_view kWordsHead = "\t<dictionary>\n";
constexpr std::string_view kWordsTail = "\t</dictionary>\n";
constexpr std::string_view kWordOpen = "\t\t<word>";
constexpr std::string_view kWordClose = "</word>\n";

std::size_t NotebookWordsSize(const TNotebookWords* words) {
    if (words == nullptr || words->Empty())
        return 0;
    std::size_t size = kWordsHead.size() + kWordsTail.size();
    for (std::size_t i = 0; i < words->Size(); ++i)
        size += kWordOpen.size() + words->At(i).size() + words->At(i).size() / 8 + kWordClose.size();
    return size;
}

void AppendNotebookWords(TSecretString& out, const TNotebookWords* words) {
    if (words == nullptr || words->Empty())
        return;
    out.Append(kWordsHead);
    for (std::size_t i = 0; i < words->Size(); ++i) {
        out.Append(kWordOpen);
        AppendEscaped(out, words->At(i));
        out.Append(kWordClose);
    }
    out.Append(kWordsTail);
}

const char* PredefinedEntity(std::string_view name) {
    static constexpr std::pair<std::string_view, const char*> kEntities[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
    for (const auto& [entity, text] : kEntities)
        if (entity == name)
            return text;
    return nullptr;
}

// The code point of "#123" or "#x7B", or nothing when the digits are missing, wrong or out of range.
std::optional<char32_t> CharacterReference(std::string_view name) {
    if (name.size() < 2 || name[0] != '#')
        return std::nullopt;
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || value > 0x10FFFF ||
        (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return static_cast<char32_t>(value);
}

constexpr std::size_t kNone = std::string_view::npos;

// Appends what the "&" at amp in raw stands for and returns where the text goes on after it. Anything that is not
// a known reference leaves the "&" as it is.
std::size_t AppendReference(std::string& text, std::string_view raw, std::size_t amp) {
    const std::size_t semicolon = raw.find(';', amp + 1);
    const std::string_view name = semicolon == kNone ? std::string_view() : raw.substr(amp + 1, semicolon - amp - 1);
    if (const char* entity = PredefinedEntity(name)) {
        text += entity;
    } else if (const auto codePoint = CharacterReference(name)) {
        AppendUtf8(text, *codePoint);
    } else {
        text += '&';
        return amp + 1;
    }
    return semicolon + 1;
}

// Line breaks come from the reader as they are in the plaintext. Its own conversion to LF moves the rest of a
// text at every line break; here they become LF in the one copy every text is made anyway, together with the
// references when they are to be decoded. A reference never holds a line break, so the two do not meet.
std::string ReadText(std::string_view raw, bool decodeReferences) {
    std::string text;
    text.reserve(raw.size());
    std::size_t pos = 0;
    std::size_t cr = raw.find('\r');
    std::size_t amp = decodeReferences ? raw.find('&') : kNone;
    for (;;) {
        const std::size_t stop = std::min(cr, amp);
        text.append(raw.substr(pos, stop == kNone ? kNone : stop - pos));
        if (stop == kNone)
            return text;
        if (stop == cr) {
            text += '\n';
            pos = cr + 1 < raw.size() && raw[cr + 1] == '\n' ? cr + 2 : cr + 1;
            cr = raw.find('\r', pos);
        } else {
            pos = AppendReference(text, raw, amp);
            amp = raw.find('&', pos);
        }
    }
}

// The value of the first child node of element: the text of a title or content as read.
std::string ElementText(pugi::xml_node element) {
    const pugi::xml_node first = element.first_child();
    switch (first.type()) {
    case pugi::node_pcdata:
        return ReadText(first.value(), true);
    case pugi::node_cdata:
    case pugi::node_comment:
        return ReadText(first.value(), false);
    default:
        // The reader leaves the line breaks of processing instructions alone.
        return first ? std::string(first.value()) : std::string();
    }
}

// Calls enter for every node below top in document order and leave once its subtree is done, without
// recursion: the file decides how deep elements nest.
template <typename TEnter, typename TLeave> void WalkDescendants(pugi::xml_node top, TEnter&& enter, TLeave&& leave) {
    pugi::xml_node node = top.first_child();
    while (node) {
        enter(node);
        if (pugi::xml_node child = node.first_child()) {
            node = child;
            continue;
        }
        while (node != top) {
            leave(node);
            if (pugi::xml_node next = node.next_sibling()) {
                node = next;
                break;
            }
            node = node.parent();
        }
        if (node == top)
            return;
    }
}

// Whether every "&" in raw starts a reference the reader knows: the reader decodes them itself, so the
// library does not check them.
bool ReferencesWellFormed(std::string_view raw) {
    for (std::size_t amp = raw.find('&'); amp != kNone; amp = raw.find('&', amp + 1)) {
        const std::size_t semicolon = raw.find(';', amp + 1);
        if (semicolon == kNone)
            return false;
        const std::string_view name = raw.substr(amp + 1, semicolon - amp - 1);
        if (!PredefinedEntity(name) && !CharacterReference(name))
            return false;
    }
    return true;
}

// What the library lets pass because of the options the reader needs: undefined or unfinished references, more
// than one document element, text beside the document element.
void CheckWellFormed(const pugi::xml_document& document) {
    int elements = 0;
    for (pugi::xml_node node : document.children()) {
        if (node.type() == pugi::node_element)
            ++elements;
        else if (node.type() == pugi::node_pcdata &&
                 std::string_view(node.value()).find_first_not_of(" \t\r\n") != std::string_view::npos)
            throw EDamagedDocument("XML error: text outside the document element");
    }
    if (elements != 1)
        throw EDamagedDocument("XML error: the document must have exactly one document element");
    const auto badReference = [] { return EDamagedDocument("XML error: undefined or malformed reference"); };
    WalkDescendants(
        document,
        [&](pugi::xml_node node) {
            if (node.type() == pugi::node_pcdata && !ReferencesWellFormed(node.value()))
                throw badReference();
            for (pugi::xml_attribute attribute : node.attributes())
                if (!ReferencesWellFormed(attribute.value()))
                    throw badReference();
        },
        [](pugi::xml_node) {});
}

} // namespace

std::string DecodeReferences(std::string_view raw) {
    std::string text;
    text.reserve(raw.size());
    std::size_t pos = 0;
    for (std::size_t amp = raw.find('&'); amp != kNone; amp = raw.find('&', pos)) {
        text.append(raw.substr(pos, amp - pos));
        pos = AppendReference(text, raw, amp);
    }
    text.append(raw.substr(pos));
    return text;
}

TSecretString EscapeXmlText(const std::string& text) {
    TSecretString out;
    out.Reserve(text.size() + text.size() / 8);
    AppendEscaped(out, text);
    return out;
}

namespace {
// Also what the reader of this layout expects, so that it can tell a document written here at once.
constexpr std::string_view kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<xml>\n"
                                   "\t<fileinfo>\n"
                                   "\t\t<appname version=\"1\">" LOCKLEAF_PRODUCT_NAME "</appname>\n"
                                   "\t</fileinfo>\n"
                                   "\t<entries>\n";
} // namespace

TSecretString BuildDocumentXml(const TEntryTreeNode& root, std::size_t (*capacityFor)(std::size_t)) {
    constexpr std::string_view kEntriesEnd = "\t</entries>\n";
    constexpr std::string_view kTail = "</xml>\n";
    constexpr std::size_t kEntryDepth = 2;
    // The serialiser would first copy every text into a tree of its own; writing the text directly saves that
    // copy and the tree.
    TSecretString out;
    const std::size_t expected = kHead.size() + ExpectedSize(root, kEntryDepth) + kEntriesEnd.size() +
                                 NotebookWordsSize(root.Words.get()) + kTail.size();
    out.Reserve(capacityFor != nullptr ? std::max(expected, capacityFor(expected)) : expected);
    out.Append(kHead);
    AppendEntry(out, root, kEntryDepth);
    out.Append(kEntriesEnd);
    AppendNotebookWords(out, root.Words.get());
    out.Append(kTail);
    return out;
}

std::unique_ptr<TEntryTreeNode> ParseDocumentXml(const std::string& xml, const std::string& rootTitle) {
    TSecretString copy(xml);
    return ParseDocumentXmlInPlace(copy, rootTitle);
}

std::unique_ptr<TEntryTreeNode> ParseDocumentXmlInPlace(TSecretString& xml, const std::string& rootTitle) {
    return ParseDocumentXmlInPlace(xml.Data(), xml.Size(), rootTitle);
}

namespace {
// The titles from the top-level entry down to the innermost open one, as a path names an entry.
template <typename TOpen> std::string OpenPath(const std::vector<TOpen>& open) {
    std::string path;
    for (const TOpen& step : open)
        path += (path.empty() ? "" : " > ") + step.Entry->Title;
    return path;
}

std::optional<TSHA256Digest> DigestOfHex(std::string_view hex) {
    TSHA256Digest digest{};
    if (hex.size() != 2 * digest.size())
        return std::nullopt;
    for (std::size_t i = 0; i < digest.size(); ++i) {
        const int high = HexDigitValue(hex[2 * i]);
        const int low = HexDigitValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        digest[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return digest;
}

// A media type as written: printable ASCII without blanks, of a sane length.
std::string ReadMediaType(std::string_view type) {
    constexpr std::size_t kMaxMediaType = 127;
    const bool sane = !type.empty() && type.size() <= kMaxMediaType &&
                      std::all_of(type.begin(), type.end(), [](char c) { return c > 0x20 && c < 0x7F; });
    return sane ? std::string(type) : std::string("application/octet-stream");
}

// One attachment element of the innermost open entry: its bytes decoded, checked against the hash written with
// them, its name made safe and free among the entry's attachments.
// name, type and hash are the attributes as written (hash none when there is none), text the Base64 between the
// tags.
template <typename TOpen>
void AddAttachment(std::string_view name, std::string_view type, std::optional<std::string_view> hash,
                   std::string_view text, const std::vector<TOpen>& open) {
    TEntryTreeNode& entry = *open.back().Entry;
    const std::string written = DecodeReferences(name);
    TSecretString bytes;
    bytes.Resize(Base64DecodedCapacity(text));
    bytes.Resize(Base64DecodeLenientInto(text, reinterpret_cast<std::uint8_t*>(bytes.Data())));
    TAttachment attachment =
        MakeAttachment(FreeAttachmentName(entry, written), std::move(bytes), ReadMediaType(DecodeReferences(type)));
    if (hash) {
        const std::optional<TSHA256Digest> expected = DigestOfHex(*hash);
        if (!expected || *expected != attachment.Sha256)
            throw EDamagedDocument("The attachment \"" + written + "\" of the entry \"" + OpenPath(open) +
                                   "\" does not match its SHA-256 hash");
    }
    entry.Attachments.push_back(std::move(attachment));
}

template <typename TOpen> void ReadAttachment(pugi::xml_node element, const std::vector<TOpen>& open) {
    std::string_view text;
    if (const pugi::xml_node first = element.first_child(); first.type() == pugi::node_pcdata)
        text = first.value();
    const pugi::xml_attribute hash = element.attribute("sha256");
    AddAttachment(element.attribute("name").value(), element.attribute("type").value(),
                  hash ? std::optional<std::string_view>(hash.value()) : std::nullopt, text, open);
}

EDamagedDocument TooDeep() {
    return EDamagedDocument("The document nests entries deeper than " + std::to_string(kMaxEntryDepth) + " levels");
}

// Rebuilds the children of parent from the entry elements directly below element. reached, if given, is told the
// start of each entry element met, in document order: the walk reads nothing of the text before it again.
void ReadEntryElements(pugi::xml_node element, TEntryTreeNode* parent,
                       const std::function<void(const char* position)>& reached) {
    // An entry without its own title or text takes the first one below it, at any depth. Searching the subtree
    // for every entry would be quadratic in a file of such entries; in one walk in document order, each title
    // or text element met is the first one below every open entry that has none yet. Those entries are the
    // innermost ones: an entry holding a title holds it for every entry around it too.
    struct TOpenEntry {
        pugi::xml_node Element;
        TEntryTreeNode* Entry;
        bool HasTitle = false;
        bool HasContent = false;
    };
    std::vector<TOpenEntry> open;
    const int baseDepth = parent->Depth();
    const auto enter = [&](pugi::xml_node node) {
        if (node.type() != pugi::node_element)
            return;
        const pugi::xml_node above = node.parent();
        if (IsElementNamed(node, "entry") && (above == element || (!open.empty() && open.back().Element == above))) {
            if (reached)
                reached(node.name());
            if (baseDepth + static_cast<int>(open.size()) + 1 > kMaxEntryDepth)
                throw TooDeep();
            auto entry = std::make_unique<TEntryTreeNode>(std::string());
            (open.empty() ? parent : open.back().Entry)->AddChild(entry.get());
            open.push_back({node, entry.release()});
            return;
        }
        if (IsElementNamed(node, "attachment")) {
            if (!open.empty() && open.back().Element == above)
                ReadAttachment(node, open);
            return;
        }
        const bool title = IsElementNamed(node, "title");
        if (!title && !IsElementNamed(node, "content"))
            return;
        std::optional<std::string> text;
        for (auto it = open.rbegin(); it != open.rend() && !(title ? it->HasTitle : it->HasContent); ++it) {
            if (!text)
                text = ElementText(node);
            (title ? it->HasTitle : it->HasContent) = true;
            (title ? it->Entry->Title : it->Entry->Content) = *text;
        }
        // The entries hold copies; this one is note text too.
        if (text)
            TSecretString(std::move(*text)).Wipe();
    };
    const auto leave = [&](pugi::xml_node node) {
        if (!open.empty() && open.back().Element == node)
            open.pop_back();
    };
    WalkDescendants(element, enter, leave);
}

void AddNotebookWord(TEntryTreeNode& root, std::string text) {
    if (root.Words == nullptr)
        root.Words = std::make_unique<TNotebookWords>();
    root.Words->Add(text);
    TSecretString(std::move(text)).Wipe();
}

void DropEmptyWords(TEntryTreeNode& root) {
    if (root.Words != nullptr && root.Words->Empty())
        root.Words.reset();
}

// The dictionary element directly below the document element; what is no word (see TNotebookWords) is left out
// rather than refusing the document for it.
void ReadNotebookWords(pugi::xml_node top, TEntryTreeNode& root) {
    for (pugi::xml_node list : top.children("dictionary")) {
        for (pugi::xml_node word : list.children("word"))
            AddNotebookWord(root, ElementText(word));
    }
    DropEmptyWords(root);
}

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The documents written here (BuildDocumentXml) are read without the library's tree, which takes about three
// times the room of the text itself in a document of many small entries, and is held beside the entries built
// from it. This reader knows that one layout only, and only texts the library would hand over unchanged: on
// anything else (comments, CDATA, other elements or attributes, another head) it gives up before building
// anything, and the library reads the document, with its error messages. It reads as the library's way does,
// entry by entry, with the same checks of depth and attachments in the same order.
class TWrittenLayoutReader {
public:
    explicit TWrittenLayoutReader(std::string_view xml) : FXml(xml) {}

    // Whether the document is in that layout; builds nothing.
    [[nodiscard]] bool Matches() { return Read<false>(nullptr, nullptr); }
    // Reads the entries below root and the words onto it, for a document that Matches.
    void Build(TEntryTreeNode& root, const std::function<void(const char* position)>& reached) {
        if (!Read<true>(&root, &reached))
            throw std::logic_error("The document changed while it was read");
        DropEmptyWords(root);
    }

private:
    struct TOpenEntry {
        TEntryTreeNode* Entry;
    };

    void SkipSpace() {
        while (FPos < FXml.size() && IsXmlSpace(FXml[FPos]))
            ++FPos;
    }

    bool Take(std::string_view literal) {
        if (FXml.substr(FPos, literal.size()) != literal)
            return false;
        FPos += literal.size();
        return true;
    }

    // The text up to the next tag, which must be close. The library's text ends at a NUL, and it refuses what
    // ReferencesWellFormed refuses: such a text is left to it.
    bool Text(std::string_view close, std::string_view& text) {
        const std::size_t tag = FXml.find('<', FPos);
        if (tag == kNone)
            return false;
        text = FXml.substr(FPos, tag - FPos);
        FPos = tag;
        return text.find('\0') == kNone && ReferencesWellFormed(text) && Take(close);
    }

    // An attribute value up to its closing quote. The library turns tabs and line breaks in it into blanks.
    bool AttributeValue(std::string_view& value) {
        const std::size_t quote = FXml.find('"', FPos);
        if (quote == kNone)
            return false;
        value = FXml.substr(FPos, quote - FPos);
        FPos = quote;
        const bool plain = std::none_of(value.begin(), value.end(),
                                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '<'; });
        return plain && ReferencesWellFormed(value);
    }

    bool TitleAndContent(std::string_view& title, std::string_view& content) {
        SkipSpace();
        if (!Take("<title>") || !Text("</title>", title))
            return false;
        SkipSpace();
        return Take("<content type=\"text\">") && Text("</content>", content);
    }

    template <bool Build> bool Read(TEntryTreeNode* root, const std::function<void(const char* position)>* reached) {
        FPos = 0;
        std::string_view title;
        std::string_view content;
        // The root's own title and text in the file are not read, as the library's way does not.
        if (!Take(kHead))
            return false;
        SkipSpace();
        if (!Take("<entry>") || !TitleAndContent(title, content))
            return false;
        std::vector<TOpenEntry> open;
        std::size_t depth = 0; // entries open below the root
        for (;;) {
            SkipSpace();
            const char* const tag = FXml.data() + FPos;
            if (Take("</entry>")) {
                if (depth == 0)
                    break;
                --depth;
                if constexpr (Build)
                    open.pop_back();
            } else if (Take("<entry>")) {
                if (!TitleAndContent(title, content))
                    return false;
                ++depth;
                if constexpr (Build) {
                    if (*reached)
                        (*reached)(tag + 1);
                    if (depth > static_cast<std::size_t>(kMaxEntryDepth))
                        throw TooDeep();
                    auto entry = std::make_unique<TEntryTreeNode>(ReadText(title, true));
                    entry->Content = ReadText(content, true);
                    (open.empty() ? root : open.back().Entry)->AddChild(entry.get());
                    open.push_back({entry.release()});
                }
            } else if (Take("<attachment name=\"")) {
                std::string_view name;
                std::string_view type;
                std::string_view hash;
                std::string_view text;
                if (!AttributeValue(name) || !Take("\" type=\"") || !AttributeValue(type) || !Take("\" sha256=\"") ||
                    !AttributeValue(hash) || !Take("\">") || !Text("</attachment>", text))
                    return false;
                // The root's attachments are not read either.
                if constexpr (Build)
                    if (!open.empty())
                        AddAttachment(name, type, hash, text, open);
            } else {
                return false;
            }
        }
        SkipSpace();
        if (!Take("</entries>"))
            return false;
        SkipSpace();
        if (Take("<dictionary>")) {
            for (;;) {
                SkipSpace();
                if (Take("</dictionary>"))
                    break;
                std::string_view word;
                if (!Take("<word>") || !Text("</word>", word))
                    return false;
                if constexpr (Build)
                    AddNotebookWord(*root, ReadText(word, true));
            }
            SkipSpace();
        }
        if (!Take("</xml>"))
            return false;
        SkipSpace();
        return FPos == FXml.size();
    }

    std::string_view FXml;
    std::size_t FPos = 0;
};

// Hands the tree read from xml to the caller; reached as in ReadEntryElements.
std::unique_ptr<TEntryTreeNode> ParseInPlace(char* xml, std::size_t size, const std::string& rootTitle,
                                             const std::function<void(const char* position)>& reached) {
    // The library would take other bytes as they come, and every later writer would refuse the tree.
    if (!IsValidUtf8(std::string_view(xml, size)))
        throw EDamagedDocument("The document is not valid UTF-8 text");
    if (TWrittenLayoutReader layout(std::string_view(xml, size)); layout.Matches()) {
        auto root = std::make_unique<TEntryTreeNode>(rootTitle);
        layout.Build(*root, reached);
        return root;
    }
    pugi::xml_document document;
    // Parsing in the caller's buffer keeps the plaintext in memory the caller wipes, instead of in a copy
    // the XML library would free unwiped.
    const pugi::xml_parse_result result = document.load_buffer_inplace(xml, size, kReadOptions, pugi::encoding_utf8);
    if (!result)
        throw EDamagedDocument(std::string("XML error at offset ") + std::to_string(result.offset) + ": " +
                               result.description());
    CheckWellFormed(document);
    auto root = std::make_unique<TEntryTreeNode>(rootTitle);
    if (const pugi::xml_node first = FirstDescendantElement(document.document_element(), "entry"))
        ReadEntryElements(first, root.get(), reached);
    ReadNotebookWords(document.document_element(), *root);
    return root;
}

} // namespace

bool IsWrittenLayout(std::string_view xml) {
    return TWrittenLayoutReader(xml).Matches();
}

namespace {
// Giving memory back a page at a time would cost a system call per entry of a small document.
constexpr std::size_t kReleaseStep = std::size_t{1} << 20;
} // namespace

std::unique_ptr<TEntryTreeNode> ParseDocumentXmlInPlace(char* xml, std::size_t size, const std::string& rootTitle) {
    return ParseInPlace(xml, size, rootTitle, {});
}

namespace {
std::atomic<TPlaintextMemory> PlaintextMemory{TPlaintextMemory::Keep};
} // namespace

void SetPlaintextMemory(TPlaintextMemory policy) {
    PlaintextMemory = policy;
}

std::unique_ptr<TEntryTreeNode> ParseDocumentXmlInPlace(TPlaintext& xml, const std::string& rootTitle) {
    if (PlaintextMemory == TPlaintextMemory::Keep)
        return ParseInPlace(xml.Data(), xml.Size(), rootTitle, {});
    const char* const start = xml.Data();
    const std::size_t size = xml.Size();
    std::size_t released = 0;
    const auto reached = [&](const char* position) {
        // The library's strings of the in-place parse lie in the buffer, in document order.
        if (position < start || position >= start + size)
            return;
        const auto offset = static_cast<std::size_t>(position - start);
        if (offset < released + kReleaseStep)
            return;
        xml.ReleaseFront(offset);
        released = offset;
    };
    return ParseInPlace(xml.Data(), size, rootTitle, reached);
}
