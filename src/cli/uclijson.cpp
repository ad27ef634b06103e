/*
 * Converts an entry tree to and from the JSON export {"entries": [...]}, in which each entry is an
 * object with "title", "content" and "children". The writer builds the text by hand with fixed
 * two-space indentation, so the output is the same for the same tree. The reader parses with Qt's
 * JSON classes and adds nodes through TDataModel in array order, recursing into "children". Input
 * that does not fit this shape throws std::runtime_error through Invalid.
 */
#include "cli/uclijson.h"

#include "model/udatamodel.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <stdexcept>

namespace {
void AppendJsonString(std::string& out, const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 0x0F];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Writes a children list. An empty list stays inline as "[]". Each entry's braces sit two spaces
// deeper than indent and its members four spaces deeper. The recursive call passes inner, so every
// level adds four spaces.
void AppendEntries(std::string& out, const TEntryTreeNode& parent, const std::string& indent) {
    if (parent.Children.empty()) {
        out += "[]";
        return;
    }
    out += "[\n";
    const std::string inner = indent + "    ";
    for (std::size_t i = 0; i < parent.Children.size(); ++i) {
        const TEntryTreeNode& entry = *parent.Children[i];
        out += indent + "  {\n" + inner + "\"title\": ";
        AppendJsonString(out, entry.Title);
        out += ",\n" + inner + "\"content\": ";
        AppendJsonString(out, entry.Content);
        out += ",\n" + inner + "\"children\": ";
        AppendEntries(out, entry, inner);
        out += "\n" + indent + "  }";
        // A comma follows every entry except the last, since JSON forbids a trailing comma.
        out += i + 1 < parent.Children.size() ? ",\n" : "\n";
    }
    out += indent + "]";
}

[[noreturn]] void Invalid(const std::string& why) {
    throw std::runtime_error("Not a KV-Lockleaf JSON export: " + why);
}

// A missing or null member reads as an empty string, so an entry without "content" is still
// accepted. Any other non-string value rejects the whole import.
std::string StringMember(const QJsonObject& object, const char* name) {
    const QJsonValue value = object.value(QLatin1String(name));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        Invalid(std::string("\"") + name + "\" is not a string");
    return value.toString().toStdString();
}

// A missing or null "children" means no children. The "entries" list itself is checked for
// presence before this is called.
void ReadEntries(const QJsonValue& list, TDataModel& model, TEntryTreeNode* parent) {
    if (list.isUndefined() || list.isNull())
        return;
    if (!list.isArray())
        Invalid("a list of entries is not an array");
    for (const QJsonValue& item : list.toArray()) {
        if (!item.isObject())
            Invalid("an entry is not an object");
        const QJsonObject object = item.toObject();
        // Nodes are appended in array order, so the tree keeps the order of the export.
        TEntryTreeNode* entry = model.AddNode(parent, StringMember(object, "title"));
        model.SetNodeContent(entry, StringMember(object, "content"));
        ReadEntries(object.value(QLatin1String("children")), model, entry);
    }
}
} // namespace

std::string EntriesToJson(const TEntryTreeNode& root) {
    std::string out = "{\n  \"entries\": ";
    AppendEntries(out, root, "  ");
    out += "\n}\n";
    return out;
}

// A leading UTF-8 byte order mark, as some editors write, is skipped before parsing.
void EntriesFromJson(const std::string& json, TDataModel& model) {
    std::string_view text(json);
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(text.data(), static_cast<qsizetype>(text.size())), &error);
    // Qt's offset is a byte position in the text after the mark is removed.
    if (error.error != QJsonParseError::NoError)
        Invalid(error.errorString().toStdString() + " at byte " + std::to_string(error.offset));
    if (!document.isObject() || !document.object().contains(QLatin1String("entries")))
        Invalid("no \"entries\" list");
    ReadEntries(document.object().value(QLatin1String("entries")), model, model.RootNode.get());
}
