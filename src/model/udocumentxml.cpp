#include "model/udocumentio.h"
#include "model/uutf8text.h"
#include "settings/umessages.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

// Texts are escaped by EscapeXmlText, which writes what the library's own escaping cannot (hexadecimal
// references for every control character, CR LF line breaks), so the serialiser must not escape again.
constexpr unsigned kWriteFormat = pugi::format_indent | pugi::format_no_escapes;

// White space is kept so that titles and texts come back with their leading blanks and blank lines, and
// comments and processing instructions stay in the tree because they count as a first child node.
// References are decoded by DecodeReferences: the library would end a text at a reference to U+0000.
constexpr unsigned kReadOptions =
    (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_pi;

class TStringWriter : public pugi::xml_writer {
public:
    explicit TStringWriter(std::string& out) : Out(out) {}
    void write(const void* data, size_t size) override { Out.append(static_cast<const char*>(data), size); }

private:
    std::string& Out;
};

bool IsElementNamed(pugi::xml_node node, const char* name) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

pugi::xml_node FirstDescendantElement(pugi::xml_node element, const char* name) {
    return element.find_node([name](pugi::xml_node node) { return IsElementNamed(node, name); });
}

void AppendText(pugi::xml_node element, const std::string& text) {
    element.append_child(pugi::node_pcdata).set_value(EscapeXmlText(text).c_str());
}

constexpr std::array<bool, 256> kNeedsEscape = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[c] = true;
    table['&'] = table['<'] = table['>'] = true;
    return table;
}();

void AppendHexReference(std::string& out, unsigned char c) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += "&#x";
    if (c >= 0x10)
        out += kDigits[c >> 4];
    out += kDigits[c & 0x0F];
    out += ';';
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

} // namespace

std::string DecodeReferences(std::string_view raw) {
    std::string text;
    text.reserve(raw.size());
    std::size_t pos = 0;
    while (pos < raw.size()) {
        const std::size_t amp = raw.find('&', pos);
        text.append(raw.substr(pos, amp == std::string_view::npos ? std::string_view::npos : amp - pos));
        if (amp == std::string_view::npos)
            break;
        const std::size_t semicolon = raw.find(';', amp + 1);
        const std::string_view name =
            semicolon == std::string_view::npos ? std::string_view() : raw.substr(amp + 1, semicolon - amp - 1);
        if (const char* entity = PredefinedEntity(name)) {
            text += entity;
        } else if (const auto codePoint = CharacterReference(name)) {
            AppendUtf8(text, *codePoint);
        } else {
            text += '&';
            pos = amp + 1;
            continue;
        }
        pos = semicolon + 1;
    }
    return text;
}

std::string EscapeXmlText(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Most bytes need nothing: copy them in runs.
        if (!kNeedsEscape[c])
            continue;
        out.append(text, runStart, i - runStart);
        runStart = i + 1;
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\r':
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i; // the LF of this CR LF is written with it
                runStart = i + 1;
            }
            out += "\r\n";
            break;
        case '\n':
            out += "\r\n";
            break;
        default:
            AppendHexReference(out, c);
        }
    }
    out.append(text, runStart, std::string::npos);
    return out;
}

pugi::xml_node BuildEntryElement(pugi::xml_node parent, const TEntryTreeNode& entry) {
    pugi::xml_node element = parent.append_child("entry");
    AppendText(element.append_child("title"), entry.Title);
    pugi::xml_node content = element.append_child("content");
    content.append_attribute("type") = "text";
    AppendText(content, entry.Content);
    for (const auto& child : entry.Children)
        BuildEntryElement(element, *child);
    return element;
}

std::string BuildDocumentXml(const TEntryTreeNode& root) {
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node xml = document.append_child("xml");
    pugi::xml_node appname = xml.append_child("fileinfo").append_child("appname");
    appname.append_attribute("version") = "1";
    appname.append_child(pugi::node_pcdata).set_value("KV-Lockleaf");
    BuildEntryElement(xml.append_child("entries"), root);

    std::string out;
    TStringWriter writer(out);
    document.save(writer, "\t", kWriteFormat, pugi::encoding_utf8);
    return out;
}

std::string FirstElementText(pugi::xml_node element, const char* name) {
    const pugi::xml_node found = FirstDescendantElement(element, name);
    const pugi::xml_node first = found.first_child();
    if (first.type() == pugi::node_pcdata)
        return DecodeReferences(first.value());
    return first ? std::string(first.value()) : std::string();
}

void ReadEntryElements(pugi::xml_node element, TEntryTreeNode* parent) {
    for (pugi::xml_node child : element.children()) {
        if (!IsElementNamed(child, "entry"))
            continue;
        auto entry = std::make_unique<TEntryTreeNode>(FirstElementText(child, "title"));
        entry->Content = FirstElementText(child, "content");
        parent->AddChild(entry.get());
        TEntryTreeNode* added = entry.release();
        if (child.first_child())
            ReadEntryElements(child, added);
    }
}

std::unique_ptr<TEntryTreeNode> ParseDocumentXml(const std::string& xml) {
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_buffer(xml.data(), xml.size(), kReadOptions, pugi::encoding_utf8);
    if (!result)
        throw std::runtime_error(std::string("XML error at offset ") + std::to_string(result.offset) + ": " +
                                 result.description());
    auto root = std::make_unique<TEntryTreeNode>(Translate("tree.rootnode"));
    if (const pugi::xml_node first = FirstDescendantElement(document.document_element(), "entry"))
        ReadEntryElements(first, root.get());
    return root;
}
