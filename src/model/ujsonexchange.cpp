#include "model/ujsonexchange.h"

#include "model/udatamodel.h"

#include "core/uutf8text.h"
#include "lockleaf_version.h"
#include "model/ujsonattachments.h"
#include "model/ujsonpull.h"
#include "model/ujsonstring.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {
// The format ignores white space; indenting every level further would make a deep tree's export grow with the
// square of its depth.
constexpr std::size_t kMaxIndentLevel = 16;

std::string Indent(std::size_t level) {
    return std::string(2 * std::min(level, kMaxIndentLevel), ' ');
}

// The list of parent's children at nesting level (the list's own indentation), without recursion: the document
// decides how deep entries nest.
void AppendEntries(TSecretString& out, const TEntryTreeNode& parent) {
    struct TFrame {
        const TEntryTreeNode* Node;
        std::size_t Next;
    };
    std::vector<TFrame> stack{{&parent, 0}};
    out.Append(parent.Children.empty() ? "[]" : "[\n");
    if (parent.Children.empty())
        return;
    while (!stack.empty()) {
        TFrame& top = stack.back();
        // A list at stack depth d is indented by 2d - 1 levels, its entries by 2d and their members by 2d + 1.
        const std::size_t level = 2 * stack.size() - 1;
        if (top.Next == top.Node->Children.size()) {
            out.Append(Indent(level) + "]");
            stack.pop_back();
            if (stack.empty())
                return;
            const TFrame& above = stack.back();
            out.Append("\n" + Indent(level - 1) + "}");
            out.Append(above.Next < above.Node->Children.size() ? ",\n" : "\n");
            continue;
        }
        const TEntryTreeNode& entry = *top.Node->Children[top.Next++];
        const std::string inner = Indent(level + 2);
        out.Append(Indent(level + 1) + "{\n" + inner + "\"title\": ");
        AppendJsonString(out, entry.Title);
        out.Append(",\n" + inner + "\"content\": ");
        AppendJsonString(out, entry.Content);
        AppendJsonAttachments(out, entry, inner);
        out.Append(",\n" + inner + "\"children\": ");
        if (!entry.Children.empty()) {
            out.Append("[\n");
            stack.push_back({&entry, 0});
            continue;
        }
        out.Append("[]\n" + Indent(level + 1) + "}");
        out.Append(top.Next < top.Node->Children.size() ? ",\n" : "\n");
    }
}

[[noreturn]] void Invalid(const std::string& why) {
    throw std::runtime_error("Not a " LOCKLEAF_PRODUCT_NAME " JSON export: " + why);
}

// The value of a "title" or "content" member: a string, or nothing for null.
std::string TextMember(TJsonPull& json, const std::string& name) {
    switch (json.Next()) {
    case TJsonToken::String:
        return json.Value();
    case TJsonToken::Null:
        return {};
    default:
        Invalid("\"" + name + "\" is not a string");
    }
}

// Reads the list whose "[" was just read into entries below parent. Each open list and entry object is one frame
// of the reader's own stack, so a deep export needs no deep recursion.
void ReadEntryList(TJsonPull& json, TDataModel& model, TEntryTreeNode* parent) {
    struct TFrame {
        bool InObject;
        TEntryTreeNode* Node; // the list's parent, or the object's entry
    };
    const int baseDepth = parent->Depth();
    std::vector<TFrame> stack{{false, parent}};
    while (!stack.empty()) {
        const TFrame frame = stack.back();
        const TJsonToken token = json.Next();
        if (!frame.InObject) {
            if (token == TJsonToken::EndArray) {
                stack.pop_back();
                continue;
            }
            if (token != TJsonToken::BeginObject)
                Invalid("an entry is not an object");
            if (baseDepth + static_cast<int>(stack.size() + 1) / 2 > kMaxEntryDepth)
                throw std::runtime_error("The export nests entries deeper than " + std::to_string(kMaxEntryDepth) +
                                         " levels");
            stack.push_back({true, model.AddNode(frame.Node, std::string())});
            continue;
        }
        if (token == TJsonToken::EndObject) {
            stack.pop_back();
            continue;
        }
        const std::string name = json.Value();
        if (name == "title") {
            model.RenameNode(frame.Node, TextMember(json, name));
        } else if (name == "content") {
            model.SetNodeContent(frame.Node, TextMember(json, name));
        } else if (name == "attachments") {
            ReadJsonAttachments(json, *frame.Node);
        } else if (name == "children") {
            const TJsonToken list = json.Next();
            if (list == TJsonToken::BeginArray)
                stack.push_back({false, frame.Node});
            else if (list != TJsonToken::Null)
                Invalid("a list of entries is not an array");
        } else {
            json.SkipValue();
        }
    }
}
} // namespace

TSecretString EntriesToJsonText(const TEntryTreeNode& root) {
    TSecretString out("{\n  \"entries\": ");
    AppendEntries(out, root);
    out.Append("\n}\n");
    return out;
}

std::string EntriesToJson(const TEntryTreeNode& root) {
    return EntriesToJsonText(root).Text();
}

void EntriesFromJson(const std::string& json, TDataModel& model) {
    std::string_view text(json);
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    if (!IsValidUtf8(text))
        Invalid("the text is not UTF-8");
    TJsonPull reader(text);
    try {
        if (reader.Next() != TJsonToken::BeginObject)
            Invalid("no \"entries\" list");
        bool found = false;
        for (TJsonToken token = reader.Next(); token != TJsonToken::EndObject; token = reader.Next()) {
            if (reader.Value() != "entries") {
                reader.SkipValue();
                continue;
            }
            found = true;
            const TJsonToken list = reader.Next();
            if (list == TJsonToken::BeginArray)
                ReadEntryList(reader, model, model.RootNode());
            else if (list != TJsonToken::Null)
                Invalid("a list of entries is not an array");
        }
        if (!found)
            Invalid("no \"entries\" list");
        reader.Next();
    } catch (const EJsonSyntax& error) {
        Invalid(error.what());
    }
}
