/*
 * Builds the benchmarks' test notebooks from a fixed-seed word generator, so each run produces the
 * same text. AppendBlock strings generated words into Markdown-like blocks. LargeEntryText repeats
 * these blocks to make one big entry, FillManyEntriesDocument makes a nested tree of short
 * entries, and FillLargeNotebook pads every entry of that tree further. SavedDocument fills a
 * model and saves it under the bench file name only when no file of that name exists yet.
 */
#include "large_documents.h"

#include "bench_context.h"
#include "tools/umodeltexts.h"

#include <QFileInfo>

#include <array>
#include <cstdint>

namespace {

constexpr std::array<const char*, 16> kWords = {"notebook", "garden", "Übersicht", "meeting", "river",  "lantern",
                                                "quiet",    "Straße", "orange",    "compile", "window", "letters",
                                                "winter",   "coffee", "bridge",    "Grüße"};

// A small deterministic generator, so every run builds the same text.
struct TWordSource {
    // Every TWordSource starts from this seed, so two sources yield the same sequence of words.
    std::uint32_t State = 4242;
    const char* Next() {
        // A linear congruential step; only the bits from 16 up pick the word, since the low bits
        // of such a generator repeat quickly.
        State = State * 1103515245u + 12345u;
        return kWords[(State >> 16) % kWords.size()];
    }
    unsigned Below(unsigned n) {
        State = State * 1103515245u + 12345u;
        return (State >> 16) % n;
    }
};

void AppendWords(TWordSource& words, std::string& out, int count) {
    for (int w = 0; w < count; ++w) {
        out += words.Next();
        out += ' ';
    }
}

// One block of a few lines, of a kind picked by the generator.
void AppendBlock(TWordSource& words, std::string& out, int index) {
    // Draws 4 and 5 both fall to the default, so a long paragraph is picked for two of every six
    // draws.
    switch (words.Below(6)) {
    case 0:
        out += "## Section " + std::to_string(index) + "\r\n\r\n";
        break;
    case 1:
        for (int i = 0; i < 3; ++i) {
            out += "- ";
            AppendWords(words, out, 4);
            out += "**bold ";
            out += words.Next();
            out += "** and *";
            out += words.Next();
            out += "* (see [note]) ";
            AppendWords(words, out, 3);
            out += "\r\n";
        }
        break;
    case 2:
        out += "> ";
        AppendWords(words, out, 12);
        out += "\r\n";
        break;
    case 3:
        out += "```\r\nint value = compute(" + std::to_string(index) + ");\r\n```\r\n";
        break;
    default:
        // A long paragraph line, wrapped by the editor.
        AppendWords(words, out, 40 + static_cast<int>(words.Below(40)));
        out += "with `inline code` ";
        AppendWords(words, out, 20);
        out += "\r\n\r\n";
        break;
    }
}

} // namespace

std::string LargeEntryText() {
    std::string text;
    // Whole blocks are appended until the size reaches LargeEntryBytes, so the text ends part of a
    // block past it; the extra reserve leaves room for that overshoot.
    text.reserve(LargeEntryBytes + 4096);
    TWordSource words;
    for (int index = 0; text.size() < LargeEntryBytes; ++index)
        AppendBlock(words, text, index);
    return text;
}

void FillLargeEntryDocument(TDataModel& model) {
    model.ClearTree();
    model.SetPassword(BenchPassword);
    TEntryTreeNode* small = model.AddNode(model.RootNode(), "Small");
    model.SetNodeContent(small, "# Small\r\n\r\nA few words.\r\n");
    TEntryTreeNode* large = model.AddNode(model.RootNode(), "Large");
    model.SetNodeContent(large, LargeEntryText());
}

void FillManyEntriesDocument(TDataModel& model) {
    model.ClearTree();
    model.SetPassword(BenchPassword);
    TWordSource words;
    TEntryTreeNode* section = nullptr;
    // Each entry whose index is a multiple of 100 goes under the root and becomes the section.
    // Each other entry goes under that section, except those whose index ends in 5: entry 5 goes
    // under entry 4, and entry 15 goes under entry 14.
    for (int i = 0; i < ManyEntriesCount; ++i) {
        TEntryTreeNode* parent = model.RootNode();
        if (i % 100 == 0)
            section = nullptr;
        else if (i % 10 == 5)
            parent = section->Children.back().get();
        else
            parent = section;
        TEntryTreeNode* entry = model.AddNode(parent, "Entry " + std::to_string(i) + " " + words.Next());
        std::string text = "# Entry " + std::to_string(i) + "\r\n\r\n- ";
        AppendWords(words, text, 12);
        // Multiples of 6 get the phrase in lower case and the other multiples of 3 get it in upper
        // case, e.g. entry 6 versus entry 9.
        if (i % 3 == 0)
            text += i % 2 == 0 ? "the quick brown fox " : "THE QUICK BROWN FOX ";
        AppendWords(words, text, 12);
        text += "\r\n";
        model.SetNodeContent(entry, text);
        if (section == nullptr)
            section = entry;
    }
}

QString SavedDocument(const QString& name, void (*fill)(TDataModel&)) {
    const QString path = BenchFile(name);
    // An existing file is reused as it is, even if fill now builds something different.
    if (!QFileInfo::exists(path)) {
        TDataModel model{CatalogueModelTexts()};
        fill(model);
        model.SaveToFile(path.toStdString());
    }
    return path;
}

void FillLargeNotebook(TDataModel& model) {
    FillManyEntriesDocument(model);
    // A fresh source restarts from the same seed, so the padding repeats the word sequence from
    // its start.
    TWordSource words;
    std::vector<TEntryTreeNode*> pending{model.RootNode()};
    while (!pending.empty()) {
        TEntryTreeNode* node = pending.back();
        pending.pop_back();
        for (const auto& child : node->Children) {
            // Words are added sixteen at a time, so each entry can end up to one batch past
            // LargeNotebookEntryBytes.
            while (child->Content.size() < LargeNotebookEntryBytes)
                AppendWords(words, child->Content, 16);
            pending.push_back(child.get());
        }
    }
}
