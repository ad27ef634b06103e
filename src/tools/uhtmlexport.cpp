#include "tools/uhtmlexport.h"

#include "tools/uhtmlescape.h"
#include "tools/umarkdownhtml.h"

#include <algorithm>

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

} // namespace

std::string NotebookToHtml(const TEntryTreeNode& root, const std::string& documentTitle) {
    std::string html = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                       EscapeHtml(documentTitle) +
                       "</title>\n<style>\n"
                       "body { font-family: sans-serif; max-width: 50em; margin: 1em auto; }\n"
                       "table { border-collapse: collapse; } th, td { border: 1px solid #a0a0a0; padding: 2px 6px; }\n"
                       "pre, code { background-color: #f4f4f4; } blockquote { color: #505050; }\n"
                       "</style>\n</head>\n<body>\n<h1>" +
                       EscapeHtml(documentTitle) + "</h1>\n";
    // One entry alone (printing the selected entry, say) needs no contents page before it.
    const bool oneEntry = root.ChildCount() == 1 && root.GetChild(0)->ChildCount() == 0;
    if (!oneEntry)
        html += TableOfContents(root);
    int number = 0;
    ForEachDescendant(root, [&](const TEntryTreeNode& entry, int depth) {
        const int level = std::min(depth + 1, kDeepestHeading);
        const std::string tag = "h" + std::to_string(level);
        // Each top-level entry starts a new page when printed; the heading carries the break, as sections are
        // not known to every HTML reader.
        const std::string pageBreak = depth == 1 && !oneEntry ? " style=\"page-break-before: always\"" : "";
        // The note's own headings rank below its title: its "#" is one level under the entry's heading.
        html += "<section>\n<" + tag + " id=\"" + Anchor(++number) + "\"" + pageBreak + ">" + EscapeHtml(entry.Title) +
                "</" + tag + ">\n" + MarkdownToHtml(entry.Content, level) + "</section>\n";
    });
    return html + "</body>\n</html>\n";
}
