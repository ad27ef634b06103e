/*
 * Renders Markdown as HTML one line at a time. MarkdownToHtml splits the text at "\n" and feeds
 * each piece to TBlockRenderer::Line. Line matches the piece against the stack of open containers
 * (quotes, lists and their items), closes those it no longer continues, opens new ones in
 * OpenContainers and hands the rest to Leaf_. Leaf_ gathers the lines of a paragraph, code block
 * or table, and CloseLeaf writes them through BlockHtml only once a later line or Finish ends
 * them. Inline text goes through RenderMarkdownInline, code through EscapeHtml.
 */
#include "tools/umarkdownhtml.h"

#include "tools/uhtmlescape.h"
#include "tools/umarkdowninline.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// A line of only spaces, tabs or a carriage return is blank, and so is an empty one.
bool IsBlankLine(std::string_view text) {
    return text.find_first_not_of(" \t\r") == kNone;
}

// Counts spaces only; Line has already turned leading tabs into spaces.
std::size_t Indent(std::string_view text, std::size_t pos) {
    std::size_t end = pos;
    while (end < text.size() && text[end] == ' ')
        ++end;
    return end - pos;
}

std::string_view Trim(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == kNone)
        return {};
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

// Leading tabs count as four blanks each, so that indentation can be measured in characters.
std::string ExpandLeadingTabs(std::string_view line) {
    std::string out;
    std::size_t i = 0;
    for (; i < line.size() && (line[i] == ' ' || line[i] == '\t'); ++i)
        out.append(line[i] == '\t' ? 4 - out.size() % 4 : 1, ' ');
    out.append(line.substr(i));
    if (!out.empty() && out.back() == '\r')
        out.pop_back();
    return out;
}

// "***", "- - -", "___" and longer: a rule.
bool IsThematicBreak(std::string_view text) {
    // Mixed characters fail: "*-*" is no rule, while "- - -" is one with a count of 3.
    const std::string_view rest = Trim(text);
    if (rest.empty() || (rest[0] != '*' && rest[0] != '-' && rest[0] != '_'))
        return false;
    std::size_t count = 0;
    for (const char c : rest) {
        if (c == rest[0])
            ++count;
        else if (c != ' ' && c != '\t')
            return false;
    }
    return count >= 3;
}

struct TListMarker {
    bool Ordered = false;
    char Character = 0; // '-', '*', '+', or '.' / ')' after the number
    long Start = 1;
    std::size_t Width = 0; // of the marker itself
};

bool ListMarkerAt(std::string_view line, std::size_t pos, TListMarker& marker) {
    if (pos >= line.size())
        return false;
    std::size_t end = pos;
    const char c = line[pos];
    if (c == '-' || c == '*' || c == '+') {
        marker = {false, c, 1, 1};
        end = pos + 1;
    } else {
        long number = 0;
        // At most nine digits are read, so the number always fits in a long.
        while (end < line.size() && end - pos < 9 && line[end] >= '0' && line[end] <= '9')
            number = number * 10 + (line[end++] - '0');
        if (end == pos || end >= line.size() || (line[end] != '.' && line[end] != ')'))
            return false;
        marker = {true, line[end], number, end + 1 - pos};
        end = end + 1;
    }
    // The marker must end the line or be followed by a space. Width counts the digits and the
    // delimiter: "12." gives 3.
    return end == line.size() || line[end] == ' ';
}

struct TFence {
    char Character = 0;
    std::size_t Length = 0;
    std::size_t Indent = 0;
};

bool FenceAt(std::string_view text, std::size_t pos, TFence& fence) {
    if (pos >= text.size() || (text[pos] != '`' && text[pos] != '~'))
        return false;
    std::size_t end = pos;
    while (end < text.size() && text[end] == text[pos])
        ++end;
    if (end - pos < 3)
        return false;
    // An opening line with another backtick after its run is no fence.
    if (text[pos] == '`' && text.find('`', end) != kNone)
        return false;
    // Indent holds pos, the column where the fence starts in the text passed in.
    fence = {text[pos], end - pos, pos};
    return true;
}

// The cells of a table row, without the outer pipes; "\|" stays inside a cell.
std::vector<std::string> SplitRow(std::string_view row) {
    // Example: "| a | b\|c |" gives "a" and "b|c". A row with no pipe gives one cell, and an empty
    // row gives one empty cell.
    row = Trim(row);
    if (!row.empty() && row.front() == '|')
        row.remove_prefix(1);
    if (!row.empty() && row.back() == '|' && (row.size() < 2 || row[row.size() - 2] != '\\'))
        row.remove_suffix(1);
    std::vector<std::string> cells(1);
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
            cells.back() += '|';
            ++i;
        } else if (row[i] == '|') {
            cells.emplace_back();
        } else {
            cells.back() += row[i];
        }
    }
    for (std::string& cell : cells)
        cell = std::string(Trim(cell));
    return cells;
}

// "| :--- | :-: | --: |": the alignment of each column, or nothing when the line is no delimiter row.
bool DelimiterRow(std::string_view line, std::vector<std::string>& alignments) {
    // Only blanks, pipes, colons and dashes may appear, and every cell needs a dash: ":-:" is
    // center, "--:" right, "---" no alignment.
    if (line.find('-') == kNone || line.find_first_not_of(" \t|:-") != kNone)
        return false;
    alignments.clear();
    for (const std::string& cell : SplitRow(line)) {
        if (cell.empty() || cell.find('-') == kNone)
            return false;
        const bool left = cell.front() == ':';
        const bool right = cell.back() == ':';
        alignments.push_back(left && right ? "center" : right ? "right" : left ? "left" : "");
    }
    return true;
}

class TBlockRenderer {
public:
    // Attachments is kept by reference, so the lookup must outlive the renderer.
    TBlockRenderer(int headingShift, const TAttachmentLookup& attachments)
        : HeadingShift(std::clamp(headingShift, 0, 5)), Attachments(attachments) {}
    void Line(std::string_view raw);
    std::string Finish() {
        CloseFrom(0);
        return std::move(Html);
    }

private:
    enum class TContainerKind { Quote, List, Item };
    // Each Item sits directly above the List holding it in Open, and its Marker is a copy of that
    // list's.
    struct TContainer {
        TContainerKind Kind;
        TListMarker Marker;
        std::size_t ContentIndent = 0; // an item's text starts this many characters in
        bool HasBlock = false;         // an item has shown a block already
    };
    enum class TLeafKind { None, Paragraph, Fenced, Indented, Table };

    int HeadingShift;
    const TAttachmentLookup& Attachments;
    std::string Html;
    std::vector<TContainer> Open;
    TLeafKind Leaf = TLeafKind::None;
    std::vector<std::string> Lines; // of the open paragraph or code block
    TFence Fence;
    std::string Language;
    std::vector<std::string> Alignments;
    std::vector<std::vector<std::string>> Rows; // the header first
    std::string ItemPrefix;                     // a task's box, shown before the item's first text

    bool StartsBlock(std::string_view line, std::size_t pos) const;
    void OpenContainers(const std::string& line, std::size_t& pos);
    void Leaf_(std::string_view rest);
    void CloseLeaf();
    void CloseFrom(std::size_t index);
    void BlockHtml(const std::string& html, bool paragraph);
    [[nodiscard]] std::string HeadingTag(std::size_t level) const {
        return "h" + std::to_string(std::min<std::size_t>(level + static_cast<std::size_t>(HeadingShift), 6));
    }
};

bool TBlockRenderer::StartsBlock(std::string_view line, std::size_t pos) const {
    // Tells whether the line would open a quote, heading, rule, list item or fence at pos; such a
    // line ends a lazy paragraph instead of continuing it. Any "#" counts here, heading or not.
    const std::size_t p = pos + std::min<std::size_t>(Indent(line, pos), 3);
    TListMarker marker;
    TFence fence;
    return p < line.size() && (line[p] == '>' || line[p] == '#' || IsThematicBreak(line.substr(p)) ||
                               ListMarkerAt(line, p, marker) || FenceAt(line, p, fence));
}

void TBlockRenderer::Line(std::string_view raw) {
    const std::string line = ExpandLeadingTabs(raw);
    std::size_t pos = 0;
    std::size_t matched = 0;
    // Each container consumes its prefix in turn, and matched counts those the line continues. A
    // List consumes nothing, because its Item does that work.
    for (; matched < Open.size(); ++matched) {
        const TContainer& container = Open[matched];
        if (container.Kind == TContainerKind::List)
            continue;
        if (container.Kind == TContainerKind::Quote) {
            const std::size_t p = pos + std::min<std::size_t>(Indent(line, pos), 3);
            if (p >= line.size() || line[p] != '>')
                break;
            // One space after ">" belongs to the marker.
            pos = p + 1 < line.size() && line[p + 1] == ' ' ? p + 2 : p + 1;
            continue;
        }
        // A blank line keeps an item open; any other line must be indented at least to
        // ContentIndent. Example after "- foo" (ContentIndent 2): "  bar" continues the item,
        // "bar" does not.
        if (IsBlankLine(std::string_view(line).substr(pos)))
            continue;
        if (Indent(line, pos) < container.ContentIndent)
            break;
        pos += container.ContentIndent;
    }

    // A fence stays open only while every container still matches; otherwise the line falls
    // through and CloseFrom ends the code block.
    if (Leaf == TLeafKind::Fenced && matched == Open.size()) {
        const std::size_t p = pos + std::min<std::size_t>(Indent(line, pos), 3);
        TFence closing;
        if (FenceAt(line, p, closing) && closing.Character == Fence.Character && closing.Length >= Fence.Length &&
            IsBlankLine(std::string_view(line).substr(p + closing.Length))) {
            CloseLeaf();
            return;
        }
        // Each code line loses at most as many leading spaces as the opening fence was indented
        // by.
        Lines.push_back(line.substr(std::min(line.size(), pos + std::min(Fence.Indent, Indent(line, pos)))));
        return;
    }
    // A paragraph goes on in a line that has lost the markers of its quote or item ("lazy" continuation).
    if (matched < Open.size() && Leaf == TLeafKind::Paragraph && !IsBlankLine(std::string_view(line).substr(pos)) &&
        !StartsBlock(line, pos)) {
        Lines.push_back(std::string(Trim(std::string_view(line).substr(pos))));
        return;
    }
    if (matched < Open.size()) {
        // An item that ends may be followed by the next item of the same list.
        std::size_t keep = matched;
        // When the first unmatched container is an Item right after its List, and the line begins
        // an item of the same kind and character, only the item closes and OpenContainers adds the
        // next item to the list. Otherwise the list closes too.
        if (matched > 0 && Open[matched - 1].Kind == TContainerKind::List) {
            TListMarker marker;
            const std::size_t p = pos + std::min<std::size_t>(Indent(line, pos), 3);
            const TListMarker& list = Open[matched - 1].Marker;
            if (!(ListMarkerAt(line, p, marker) && !IsThematicBreak(std::string_view(line).substr(p)) &&
                  marker.Ordered == list.Ordered && marker.Character == list.Character))
                keep = matched - 1;
        }
        CloseFrom(keep);
    }
    OpenContainers(line, pos);
    Leaf_(std::string_view(line).substr(std::min(pos, line.size())));
}

void TBlockRenderer::OpenContainers(const std::string& line, std::size_t& pos) {
    for (;;) {
        const std::size_t p = pos + std::min<std::size_t>(Indent(line, pos), 3);
        // No container opens inside indented code, so an indented "> x" stays code.
        if (Leaf == TLeafKind::Indented || p >= line.size())
            return;
        if (line[p] == '>') {
            CloseLeaf();
            Html += "<blockquote>\n";
            Open.push_back({TContainerKind::Quote, {}, 0, false});
            pos = p + 1 < line.size() && line[p + 1] == ' ' ? p + 2 : p + 1;
            continue;
        }
        TListMarker marker;
        if (IsThematicBreak(std::string_view(line).substr(p)) || !ListMarkerAt(line, p, marker))
            return;
        const std::string_view after = std::string_view(line).substr(p + marker.Width);
        // An ordered list interrupts a paragraph only when it starts at 1, and no list starts with an empty item.
        if (Leaf == TLeafKind::Paragraph && (IsBlankLine(after) || (marker.Ordered && marker.Start != 1)))
            return;
        CloseLeaf();
        // After CloseFrom, a list that goes on is Open.back(), so a matching marker adds an item
        // to it instead of starting a new list.
        const bool sameList = !Open.empty() && Open.back().Kind == TContainerKind::List &&
                              Open.back().Marker.Ordered == marker.Ordered &&
                              Open.back().Marker.Character == marker.Character;
        if (!sameList) {
            if (marker.Ordered)
                Html += marker.Start == 1 ? "<ol>\n" : "<ol start=\"" + std::to_string(marker.Start) + "\">\n";
            else
                Html += "<ul>\n";
            Open.push_back({TContainerKind::List, marker, 0, false});
        }
        // One to four spaces after the marker belong to it. With more spaces, or with nothing
        // after the marker, only one counts, and the rest remains the item's content. Example "-
        // x" at column 0: ContentIndent is 1 + 3 = 4.
        std::size_t spaces = Indent(after, 0);
        if (spaces == 0 || spaces > 4 || IsBlankLine(after))
            spaces = 1;
        Html += "<li>";
        // ContentIndent also counts the up to three spaces before the marker, measured from pos.
        Open.push_back({TContainerKind::Item, marker, p - pos + marker.Width + spaces, false});
        pos = std::min(line.size(), p + marker.Width + spaces);
        const std::string_view rest = std::string_view(line).substr(pos);
        // A task box "[ ]" or "[x]" followed by a space or the line's end is taken out of the text
        // and kept in ItemPrefix for BlockHtml or CloseFrom to write.
        if (rest.size() >= 3 && rest[0] == '[' && (rest[1] == ' ' || rest[1] == 'x' || rest[1] == 'X') &&
            rest[2] == ']' && (rest.size() == 3 || rest[3] == ' ')) {
            ItemPrefix = rest[1] == ' ' ? "\xE2\x98\x90 " : "\xE2\x98\x91 "; // ☐ or ☑
            pos = std::min(line.size(), pos + 4);
        }
    }
}

void TBlockRenderer::Leaf_(std::string_view rest) {
    // A blank line ends a paragraph or a table, but inside indented code it is kept; CloseLeaf
    // drops the code's trailing blank lines.
    if (IsBlankLine(rest)) {
        if (Leaf == TLeafKind::Indented)
            Lines.emplace_back();
        else
            CloseLeaf();
        return;
    }
    const std::size_t indent = Indent(rest, 0);
    // Four spaces start indented code only when no paragraph or table is open; inside those they
    // are ordinary text. The first four spaces are removed.
    if (indent >= 4 && Leaf != TLeafKind::Paragraph && Leaf != TLeafKind::Table) {
        if (Leaf != TLeafKind::Indented) {
            CloseLeaf();
            Leaf = TLeafKind::Indented;
        }
        Lines.emplace_back(rest.substr(4));
        return;
    }
    if (Leaf == TLeafKind::Indented)
        CloseLeaf();
    const std::string_view text = rest.substr(std::min<std::size_t>(indent, 3));
    const std::string_view trimmed = Trim(text);

    // A line of only "=" or only "-" under a paragraph turns it into a heading of level 1 or 2. A
    // lone "-" gets here too, because OpenContainers opens no empty item inside a paragraph.
    if (Leaf == TLeafKind::Paragraph &&
        (trimmed.find_first_not_of('=') == kNone || (trimmed.find_first_not_of('-') == kNone && Lines.size() >= 1))) {
        const std::string tag = HeadingTag(trimmed[0] == '=' ? 1 : 2);
        std::string joined;
        for (const std::string& line : Lines)
            joined += (joined.empty() ? "" : "\n") + line;
        Lines.clear();
        Leaf = TLeafKind::None;
        BlockHtml("<" + tag + ">" + RenderMarkdownInline(joined, Attachments) + "</" + tag + ">\n", false);
        return;
    }
    std::size_t hashes = 0;
    while (hashes < text.size() && text[hashes] == '#')
        ++hashes;
    // One to six "#" followed by a space or the line's end make a heading; "#tag" stays paragraph
    // text.
    if (hashes >= 1 && hashes <= 6 && (hashes == text.size() || text[hashes] == ' ')) {
        CloseLeaf();
        std::string_view title = Trim(text.substr(hashes));
        // A closing run of "#" is removed only when a blank comes before it: "# Title ##" gives
        // "Title", "# C#" keeps "C#", and "# ##" gives an empty heading.
        const std::size_t closing = title.find_last_not_of('#');
        if (closing == kNone)
            title = {};
        else if (closing + 1 < title.size() && (title[closing] == ' ' || title[closing] == '\t'))
            title = Trim(title.substr(0, closing + 1));
        const std::string tag = HeadingTag(hashes);
        BlockHtml("<" + tag + ">" + RenderMarkdownInline(title, Attachments) + "</" + tag + ">\n", false);
        return;
    }
    if (IsThematicBreak(text)) {
        CloseLeaf();
        BlockHtml("<hr />\n", false);
        return;
    }
    TFence fence;
    // Fence.Indent is measured within rest, which matches the spaces Line strips from each code
    // line.
    if (FenceAt(rest, std::min<std::size_t>(indent, 3), fence)) {
        CloseLeaf();
        Leaf = TLeafKind::Fenced;
        Fence = fence;
        const std::string_view info = Trim(rest.substr(fence.Indent + fence.Length));
        // The first word of the info string becomes the code's language class.
        Language = std::string(info.substr(0, info.find(' ')));
        return;
    }
    // A one-line paragraph containing "|" becomes a table header when this line is a delimiter row
    // with as many cells.
    if (Leaf == TLeafKind::Paragraph && Lines.size() == 1) {
        std::vector<std::string> alignments;
        const std::vector<std::string> header = SplitRow(Lines[0]);
        if (Lines[0].find('|') != std::string::npos && DelimiterRow(text, alignments) &&
            alignments.size() == header.size()) {
            Leaf = TLeafKind::Table;
            Alignments = std::move(alignments);
            Rows = {header};
            Lines.clear();
            return;
        }
    }
    // Every later non-blank line not taken above becomes a row, until a blank line or another
    // block ends the table.
    if (Leaf == TLeafKind::Table) {
        Rows.push_back(SplitRow(text));
        return;
    }
    Leaf = TLeafKind::Paragraph;
    // Paragraph lines are kept without their leading blanks.
    Lines.emplace_back(trimmed.empty() ? std::string_view() : text.substr(text.find_first_not_of(" \t")));
}

// An item's first paragraph goes without <p>, as in a tight list; what follows it gets its own paragraphs.
void TBlockRenderer::BlockHtml(const std::string& html, bool paragraph) {
    const bool inItem = !Open.empty() && Open.back().Kind == TContainerKind::Item;
    const bool bare = paragraph && inItem && !Open.back().HasBlock;
    // A task box goes before the item's first block of any kind; for a bare paragraph it is
    // written together with the text just below.
    if (inItem && !Open.back().HasBlock && !paragraph && !ItemPrefix.empty())
        Html += ItemPrefix;
    if (bare)
        Html += ItemPrefix + html;
    else if (paragraph)
        Html += "<p>" + html + "</p>\n";
    else
        Html += html;
    // HasBlock makes every later paragraph of the item get <p>.
    if (inItem)
        Open.back().HasBlock = true;
    ItemPrefix.clear();
}

void TBlockRenderer::CloseLeaf() {
    switch (Leaf) {
    case TLeafKind::None:
        return;
    case TLeafKind::Paragraph: {
        std::string joined;
        for (const std::string& line : Lines)
            joined += (joined.empty() ? "" : "\n") + line;
        // Trailing blanks of the last line are dropped; Leaf_ already removed each line's leading
        // blanks.
        while (!joined.empty() && (joined.back() == ' ' || joined.back() == '\t'))
            joined.pop_back();
        BlockHtml(RenderMarkdownInline(joined, Attachments), true);
        break;
    }
    case TLeafKind::Indented:
        // Indented code drops its trailing blank lines, then shares the output code below; its
        // Language is empty, because each code block clears it.
        while (!Lines.empty() && IsBlankLine(Lines.back()))
            Lines.pop_back();
        [[fallthrough]];
    case TLeafKind::Fenced: {
        std::string code;
        for (const std::string& line : Lines)
            code += line + "\n";
        const std::string open =
            Language.empty() ? "<pre><code>" : "<pre><code class=\"language-" + EscapeHtml(Language) + "\">";
        BlockHtml(open + EscapeHtml(code) + "</code></pre>\n", false);
        Language.clear();
        break;
    }
    case TLeafKind::Table: {
        std::string html = "<table>\n<thead>\n";
        for (std::size_t row = 0; row < Rows.size(); ++row) {
            if (row == 1)
                html += "</thead>\n<tbody>\n";
            const char* cell = row == 0 ? "th" : "td";
            html += "<tr>";
            // The delimiter row fixes the number of columns: extra cells in a row are dropped and
            // missing ones stay empty.
            for (std::size_t column = 0; column < Alignments.size(); ++column) {
                html += std::string("<") + cell;
                if (!Alignments[column].empty())
                    html += " align=\"" + Alignments[column] + "\"";
                html += ">";
                if (column < Rows[row].size())
                    html += RenderMarkdownInline(Rows[row][column], Attachments);
                html += std::string("</") + cell + ">";
            }
            html += "</tr>\n";
        }
        // A table with a header and no body rows closes only its thead.
        html += Rows.size() > 1 ? "</tbody>\n</table>\n" : "</thead>\n</table>\n";
        BlockHtml(html, false);
        Rows.clear();
        Alignments.clear();
        break;
    }
    }
    Lines.clear();
    Leaf = TLeafKind::None;
}

void TBlockRenderer::CloseFrom(std::size_t index) {
    // The open leaf is written first, then the containers close innermost first. An item whose
    // task box was never used (an empty "- [ ]") gets it just before </li>.
    CloseLeaf();
    while (Open.size() > index) {
        const TContainer& container = Open.back();
        if (container.Kind == TContainerKind::Quote)
            Html += "</blockquote>\n";
        else if (container.Kind == TContainerKind::Item)
            Html += ItemPrefix + "</li>\n";
        else
            Html += container.Marker.Ordered ? "</ol>\n" : "</ul>\n";
        ItemPrefix.clear();
        Open.pop_back();
    }
}

} // namespace

std::string MarkdownToHtml(std::string_view markdown, int headingShift, const TAttachmentLookup& attachments) {
    TBlockRenderer renderer(headingShift, attachments);
    std::size_t start = 0;
    // Running on to start == size handles a last line with no "\n". The test skips only the empty
    // piece after a final "\n", so "a\n" yields one line, and empty input yields one blank line,
    // which adds nothing.
    while (start <= markdown.size()) {
        std::size_t end = markdown.find('\n', start);
        if (end == kNone)
            end = markdown.size();
        if (!(end == markdown.size() && start == end && start != 0))
            renderer.Line(markdown.substr(start, end - start));
        start = end + 1;
    }
    return renderer.Finish();
}
