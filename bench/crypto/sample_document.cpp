/*
 * Generates deterministic documents from one word generator that feeds titles and texts alike, so
 * the order of the calls fixes every byte. FillSampleDocument builds 5,000 entries of about 3,000
 * bytes in sections with nested children, and FillSmallEntriesDocument builds many short entries
 * in sections of a thousand. SampleDocumentText flattens a tree back into one string.
 */
#include "sample_document.h"

#include <array>
#include <cstdint>

namespace {

constexpr std::size_t kTextBytesPerEntry = 3000;

constexpr std::array<const char*, 24> kWords = {"notebook", "password", "garden",  "Übersicht", "meeting", "river",
                                                "lantern",  "quiet",    "Straße",  "orange",    "compile", "window",
                                                "letters",  "winter",   "coffee",  "bridge",    "paper",   "moon",
                                                "signal",   "ledger",   "harbour", "maple",     "Grüße",   "thread"};

// A small deterministic generator, so every run builds the same document.
struct TWordSource {
    std::uint32_t State = 12345;
    const char* Next() {
        State = State * 1103515245u + 12345u;
        return kWords[(State >> 16) % kWords.size()];
    }
};

// Adds bullet lines of ten words until the text reaches kTextBytesPerEntry, so it overshoots by up
// to one line. Only indexes divisible by 3 get the query phrase, once, after the first line whose
// words pass 1,500 bytes: lowercase for even indexes (0, 6) and uppercase for odd ones (3, 9).
std::string EntryText(TWordSource& words, int index) {
    std::string text = "# Entry " + std::to_string(index) + "\r\n\r\n";
    bool queryPlaced = index % 3 != 0;
    while (text.size() < kTextBytesPerEntry) {
        text += "- ";
        for (int w = 0; w < 10; ++w) {
            text += words.Next();
            text += ' ';
        }
        if (!queryPlaced && text.size() > kTextBytesPerEntry / 2) {
            text += index % 2 == 0 ? "the quick brown fox " : "THE QUICK BROWN FOX ";
            queryPlaced = true;
        }
        text += "\r\n";
    }
    return text;
}

// Pre-order walk: each child's title and text come before its own children, and the starting
// node's own title and text are left out.
void AppendText(const TEntryTreeNode& entry, std::string& out) {
    for (const auto& child : entry.Children) {
        out += child->Title;
        out += child->Content;
        AppendText(*child, out);
    }
}

} // namespace

void FillSampleDocument(TDataModel& model) {
    model.ClearTree();
    model.SetPassword(SamplePassword);
    TWordSource words;
    TEntryTreeNode* section = nullptr;
    for (int i = 0; i < SampleEntryCount; ++i) {
        // Fifty sections of a hundred entries each; every tenth entry has a child of its own.
        TEntryTreeNode* parent = model.RootNode();
        // For i = 105, section is entry 100, whose last child is entry 104, so entry 105 goes
        // below entry 104. The section is set only after AddNode, by the check at the end of the
        // loop.
        if (i % 100 == 0) {
            section = nullptr;
        } else if (i % 10 == 5) {
            parent = section->Children.back().get();
        } else {
            parent = section;
        }
        TEntryTreeNode* entry = model.AddNode(parent, "Entry " + std::to_string(i) + " " + words.Next());
        model.SetNodeContent(entry, EntryText(words, i));
        if (section == nullptr) {
            section = entry;
        }
    }
}

void FillSmallEntriesDocument(TDataModel& model, int count) {
    model.ClearTree();
    model.SetPassword(SamplePassword);
    TWordSource words;
    TEntryTreeNode* section = nullptr;
    for (int i = 0; i < count; ++i) {
        std::string text;
        while (text.size() < 80) {
            text += words.Next();
            text += ' ';
        }
        // Each thousandth entry is added with a null parent and becomes the section that the next
        // 999 entries go under.
        TEntryTreeNode* entry = model.AddNode(i % 1000 == 0 ? nullptr : section, "Entry " + std::to_string(i));
        model.SetNodeContent(entry, std::move(text));
        if (i % 1000 == 0)
            section = entry;
    }
}

std::string SampleDocumentText(const TEntryTreeNode& root) {
    std::string text;
    AppendText(root, text);
    return text;
}
