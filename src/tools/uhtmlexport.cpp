#include "tools/uhtmlexport.h"

#include "tools/uembeddedattachments.h"
#include "tools/uhtmlescape.h"
#include "tools/umarkdownhtml.h"

#include <algorithm>
#include <functional>

namespace {

constexpr int kDeepestHeading = 6;

std::string Anchor(int number) {
    return "entry-" + std::to_string(number);
}

// The contents as nested lists: an item stays open until its next sibling or an entry higher up comes.
std::string TableOfContents(const TEntryTreeNode& root) {
    std::string html = "<nav class=\"contents\">\n";
    int level = 0;
    int number = 0;
    ForEachDescendant(root, [&](const TEntryTreeNode& entry, int depth) {
        if (depth > level) {
            for (; level < depth; ++level)
                html += "<ul>\n";
        } else {
            html += "</li>\n";
            for (; level > depth; --level)
                html += "</ul>\n</li>\n";
        }
        html += "<li><a href=\"#" + Anchor(++number) + "\">" + EscapeHtml(entry.Title) + "</a>";
    });
    if (level > 0) {
        html += "</li>\n";
        for (; level > 1; --level)
            html += "</ul>\n</li>\n";
        html += "</ul>\n";
    }
    return html + "</nav>\n";
}

// A note rendered and appended to the page; level is its heading's.
using TAppendNote = std::function<void(TSecretString& page, const TEntryTreeNode& entry, int level)>;

TSecretString BuildPage(const TEntryTreeNode& root, const std::string& documentTitle, const TAppendNote& appendNote) {
    TSecretString page;
    page.Append("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + EscapeHtml(documentTitle) +
                "</title>\n<style>\n"
                "body { font-family: sans-serif; max-width: 50em; margin: 1em auto; }\n"
                "table { border-collapse: collapse; } th, td { border: 1px solid #a0a0a0; padding: 2px 6px; }\n"
                "pre, code { background-color: #f4f4f4; } blockquote { color: #505050; }\n"
                "img { max-width: 100%; }\n"
                "</style>\n</head>\n<body>\n<h1>" +
                EscapeHtml(documentTitle) + "</h1>\n");
    // One entry alone (printing the selected entry, say) needs no contents page before it.
    const bool oneEntry = root.ChildCount() == 1 && root.GetChild(0)->ChildCount() == 0;
    // The titles are the notes' too: each piece is wiped as soon as it is in the page.
    if (!oneEntry)
        page.Append(TSecretString(TableOfContents(root)).View());
    int number = 0;
    ForEachDescendant(root, [&](const TEntryTreeNode& entry, int depth) {
        const int level = std::min(depth + 1, kDeepestHeading);
        const std::string tag = "h" + std::to_string(level);
        // Each top-level entry starts a new page when printed; the heading carries the break, as sections are
        // not known to every HTML reader.
        const std::string pageBreak = depth == 1 && !oneEntry ? " style=\"page-break-before: always\"" : "";
        page.Append("<section>\n<" + tag + " id=\"" + Anchor(++number) + "\"" + pageBreak + ">");
        page.Append(TSecretString(EscapeHtml(entry.Title)).View());
        page.Append("</" + tag + ">\n");
        // The note's own headings rank below its title: its "#" is one level under the entry's heading.
        appendNote(page, entry, level);
        page.Append("</section>\n");
    });
    page.Append("</body>\n</html>\n");
    return page;
}

} // namespace

TSecretString NotebookToHtml(const TEntryTreeNode& root, const std::string& documentTitle) {
    return BuildPage(root, documentTitle, [](TSecretString& page, const TEntryTreeNode& entry, int level) {
        TSecretString note(MarkdownToHtml(entry.Content, level, EmbeddingLookup(entry)));
        AppendEmbeddingAttachments(page, note.View(), entry);
    });
}

TPrintablePage NotebookToPrintableHtml(const TEntryTreeNode& root, const std::string& documentTitle) {
    TPrintablePage printable;
    printable.Html =
        BuildPage(root, documentTitle, [&printable](TSecretString& page, const TEntryTreeNode& entry, int level) {
            TSecretString note(MarkdownToHtml(entry.Content, level, PrintedLookup(entry, printable.Pictures)));
            page.Append(note.View());
        });
    return printable;
}
