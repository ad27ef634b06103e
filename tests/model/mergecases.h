// The merge rules as a table of small trees, shared by the model's merge test and the command-line merge test.
// A tree is written one entry a line: a leading space per level, then "title=text", then "#name=bytes" for each
// attachment.
#pragma once

#include "crypto/usecrets.h"
#include "model/uattachment.h"
#include "model/uentrytreenode.h"

#include <cctype>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

// Parses the line format described above into a tree under an entry titled "root". depth is the
// count of leading spaces, and parents[d] is the last entry read at depth d. Each line therefore
// hangs under the nearest line one level shallower: "P=\n Q=\n  R=1" gives P > Q > R. Each line
// may be at most one level deeper than the line before it. Empty lines are skipped.
inline std::unique_ptr<TEntryTreeNode> TreeFrom(const std::string& lines) {
    auto root = std::make_unique<TEntryTreeNode>("root");
    std::vector<TEntryTreeNode*> parents{root.get()};
    std::istringstream in(lines);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        // The title runs from the first non-space to the first '=', and the text runs from there
        // to the first '#'. A title therefore cannot hold '=', and a text cannot hold '#'.
        const std::size_t depth = line.find_first_not_of(' ');
        const std::size_t eq = line.find('=');
        auto* entry = new TEntryTreeNode(line.substr(depth, eq - depth));
        std::size_t hash = line.find('#', eq);
        entry->Content = line.substr(eq + 1, hash == std::string::npos ? std::string::npos : hash - eq - 1);
        // Each '#' opens one attachment that ends at the next '#'. Its name ends at its own first
        // '='. "A=1#x=P#y=R" gives the text "1" and the attachments x with bytes P and y with
        // bytes R, in that order.
        while (hash != std::string::npos) {
            const std::size_t next = line.find('#', hash + 1);
            const std::string attachment = line.substr(hash + 1, next == std::string::npos ? next : next - hash - 1);
            const std::size_t is = attachment.find('=');
            entry->Attachments.push_back(
                MakeAttachment(attachment.substr(0, is), TSecretString(attachment.substr(is + 1))));
            hash = next;
        }
        // Cutting the chain back to this line's parent drops deeper entries left over from earlier
        // lines. The new entry then becomes the parent for any deeper line that follows.
        parents.resize(depth + 1);
        parents.back()->AddChild(entry);
        parents.push_back(entry);
    }
    return root;
}

// One row of the table: three trees in TreeFrom's format, merged ours against theirs; the tree
// DumpChildren must print for the result; and the number of conflicts the merge must report.
struct TMergeCase {
    const char* Name;
    std::optional<std::string> Base; // none: two-way
    std::string Ours;
    std::string Theirs;
    std::string Expected; // DumpChildren of the result
    // Each conflict shows in Expected as a second copy of the entry or attachment, with
    // MergeCaseSuffix in its title or name.
    int Conflicts;
};

// A chain of entries titled "level" as deep as a tree may be, the deepest holding leafText.
inline std::unique_ptr<TEntryTreeNode> DeepestChain(const std::string& leafText) {
    auto root = std::make_unique<TEntryTreeNode>("root");
    TEntryTreeNode* parent = root.get();
    // Depth 1 is the first entry below root. The chain therefore ends with leafText at exactly
    // kMaxEntryDepth, the deepest level the move tests accept.
    for (int depth = 1; depth <= kMaxEntryDepth; ++depth) {
        auto* entry = new TEntryTreeNode("level");
        entry->Content = depth == kMaxEntryDepth ? leafText : "";
        parent->AddChild(entry);
        parent = entry;
    }
    return root;
}

// Expected strings spell this text out in full, so a merge under test must produce exactly this
// suffix. In attachment names it goes before the last ending: "scan 1.png" becomes "scan 1" +
// suffix + ".png", and "Größe.tar.gz" keeps ".gz" after the suffix.
inline const std::string MergeCaseSuffix = " (conflict 2024-05-06 07:08)";

// Rows show the rules: a change on one side beats an unchanged side and beats a deletion on the
// other side. A deletion stands only where the other side left the entry alone. Entries added by
// both sides keep ours first. Twins with one title are paired by their order. Two-way rows, with
// no base, delete nothing. Differing texts or attachments keep ours in place and add theirs with
// the suffix.
inline const TMergeCase MergeCases[] = {
    {"ours changed", "A=1", "A=2", "A=1", "[A|2]", 0},
    {"theirs changed", "A=1", "A=1", "A=2", "[A|2]", 0},
    {"both changed alike", "A=1", "A=2", "A=2", "[A|2]", 0},
    {"both changed differently", "A=1\nB=1", "A=2\nB=1", "A=3\nB=1", "[A|2][A (conflict 2024-05-06 07:08)|3][B|1]", 1},
    {"added by ours", "A=1", "A=1\nB=2", "A=1", "[A|1][B|2]", 0},
    {"added by theirs in its place", "A=1\nC=3", "A=1\nC=3", "A=1\nB=2\nC=3", "[A|1][B|2][C|3]", 0},
    {"added by theirs first", "A=1", "A=1", "X=0\nA=1", "[X|0][A|1]", 0},
    {"added by both first", "A=1", "O=o\nA=1", "X=0\nA=1", "[O|o][X|0][A|1]", 0},
    {"added by both", "A=1", "A=1\nO=o", "A=1\nT=t", "[A|1][O|o][T|t]", 0},
    {"added by both alike", "", "N=1", "N=1", "[N|1]", 0},
    {"added by both differently", "", "N=1", "N=2", "[N|1][N (conflict 2024-05-06 07:08)|2]", 1},
    {"deleted by ours", "A=1\nB=2", "A=1", "A=1\nB=2", "[A|1]", 0},
    {"deleted by theirs", "A=1\nB=2", "A=1\nB=2", "A=1", "[A|1]", 0},
    {"deleted by both", "A=1\nB=2", "A=1", "A=1", "[A|1]", 0},
    {"deleted by ours, changed by theirs", "A=1\nB=2", "A=1", "A=1\nB=9", "[A|1][B|9]", 0},
    {"deleted by theirs, child changed by ours", "A=1\n C=1", "A=1\n C=2", "", "[A|1[C|2]]", 0},
    {"deleted by theirs, child added by ours", "A=1", "A=1\n D=4", "", "[A|1[D|4]]", 0},
    {"moved by ours", "A=1\nB=2", "A=1\n B=2", "A=1\nB=2", "[A|1[B|2]]", 0},
    {"moved by ours, changed by theirs", "A=1\nB=2", "A=1\n B=2", "A=1\nB=3", "[A|1[B|2]][B|3]", 0},
    {"renamed by theirs", "A=1", "A=1", "Z=1", "[Z|1]", 0},
    {"reordered by ours", "A=1\nB=2", "B=2\nA=1", "A=1\nB=2", "[B|2][A|1]", 0},
    {"reordered by theirs", "A=1\nB=2", "A=1\nB=2", "B=2\nA=1", "[B|2][A|1]", 0},
    {"reordered by theirs, changed by ours", "A=1\nB=2", "A=9\nB=2", "B=2\nA=1", "[B|2][A|9]", 0},
    {"reordered by theirs, added by ours", "A=1\nB=2", "O=o\nA=1\nN=n\nB=2", "X=x\nB=2\nA=1",
     "[O|o][X|x][B|2][A|1][N|n]", 0},
    {"reordered by theirs, deleted by ours", "A=1\nB=2\nC=3", "A=1\nC=3", "C=3\nB=2\nA=1", "[C|3][A|1]", 0},
    {"reordered by both differently", "A=1\nB=2\nC=3", "B=2\nA=1\nC=3", "A=1\nC=3\nB=2", "[B|2][A|1][C|3]", 0},
    {"reordered children by theirs", "P=\n A=1\n B=2", "P=\n A=1\n B=2", "P=\n B=2\n A=1", "[P|[B|2][A|1]]", 0},
    {"children merged", "P=\n A=1", "P=\n A=2", "P=\n A=1\n B=3", "[P|[A|2][B|3]]", 0},
    {"deep change keeps the parents", "P=\n Q=\n  R=1", "P=\n Q=\n  R=1", "P=\n Q=\n  R=2", "[P|[Q|[R|2]]]", 0},
    {"unicode titles", "Größe=0\n日記=a", "Größe=1\n日記=a", "Größe=2\n日記=b",
     "[Größe|1][Größe (conflict 2024-05-06 07:08)|2][日記|b]", 1},
    {"duplicate titles by order", "A=1\nA=2", "A=1\nA=5", "A=7\nA=2", "[A|7][A|5]", 0},
    {"second duplicate deleted", "A=1\nA=2", "A=1", "A=1\nA=2", "[A|1]", 0},
    {"duplicate added after its twin", "A=1", "A=1", "A=1\nA=2", "[A|1][A|2]", 0},
    {"twins deleted at either end", "A=a1\nA=a2\nA=a3", "A=a2\nA=a3", "A=a1\nA=a2", "[A|a2]", 0},
    {"twin deleted by theirs, a later one changed by ours", "A=a1\nA=a2\nA=a3", "A=a1\nA=a2\nA=a3x", "A=a2\nA=a3",
     "[A|a2][A|a3x]", 0},
    {"twin deleted by ours, an earlier one changed by theirs", "A=a1\nA=a2\nA=a3", "A=a1\nA=a2", "A=a1x\nA=a2\nA=a3",
     "[A|a1x][A|a2]", 0},
    {"twin changed among twins with the same text", "A=\nA=\nA=x", "A=\nA=\nA=y", "A=\nA=x", "[A|][A|y]", 0},
    {"twins reordered by theirs, one changed by ours", "A=1\nA=2", "A=1x\nA=2", "A=2\nA=1", "[A|2][A|1x]", 0},
    {"twin inserted by theirs before a changed one", "A=1\nB=b", "A=1x\nB=b", "A=0\nA=1\nB=b", "[A|0][A|1x][B|b]", 0},
    {"two-way keeps both sides", std::nullopt, "A=1\nB=2", "A=1\nC=3", "[A|1][B|2][C|3]", 0},
    {"two-way deletes nothing", std::nullopt, "A=1", "A=1\nB=2", "[A|1][B|2]", 0},
    {"two-way differing texts", std::nullopt, "A=1\n C=x", "A=2\n C=y",
     "[A|1[C|x][C (conflict 2024-05-06 07:08)|y]][A (conflict 2024-05-06 07:08)|2]", 2},
    {"attachment added by theirs", "A=1", "A=1", "A=1#x.png=P", "[A|1{x.png=P}]", 0},
    {"attachment changed by ours", "A=1#x=P", "A=1#x=Q", "A=1#x=P", "[A|1{x=Q}]", 0},
    {"attachment changed by theirs, another added by ours", "A=1#x=P", "A=1#x=P#y=R", "A=1#x=Q", "[A|1{x=Q}{y=R}]", 0},
    {"attachment changed alike", "A=1#x=P", "A=1#x=Q", "A=1#x=Q", "[A|1{x=Q}]", 0},
    {"attachment changed differently", "A=1#scan 1.png=P", "A=1#scan 1.png=Q", "A=1#scan 1.png=R",
     "[A|1{scan 1.png=Q}{scan 1 (conflict 2024-05-06 07:08).png=R}]", 1},
    {"attachment added by both differently", "A=1", "A=1#Größe.tar.gz=Q", "A=1#Größe.tar.gz=R",
     "[A|1{Größe.tar.gz=Q}{Größe.tar (conflict 2024-05-06 07:08).gz=R}]", 1},
    {"attachment removed by ours", "A=1#x=P#y=S", "A=1#y=S", "A=1#x=P#y=S", "[A|1{y=S}]", 0},
    {"attachment removed by theirs, changed by ours", "A=1#x=P", "A=1#x=Q", "A=1", "[A|1{x=Q}]", 0},
    {"text and attachment changed differently", "A=1#x=P", "A=2#x=Q", "A=3#x=R",
     "[A|2{x=Q}{x (conflict 2024-05-06 07:08)=R}][A (conflict 2024-05-06 07:08)|3]", 2},
    {"deleted by ours, attachment added by theirs", "A=1\nB=2", "A=1", "A=1\nB=2#x=P", "[A|1][B|2{x=P}]", 0},
    {"deleted by theirs, attachments unchanged", "A=1\nB=2#x=P", "A=1\nB=2#x=P", "A=1", "[A|1]", 0},
    {"two-way attachments of both sides", std::nullopt, "A=1#x=P#z=S#same=E", "A=1#y=Q#z=T#same=E",
     "[A|1{x=P}{z=S}{same=E}{y=Q}{z (conflict 2024-05-06 07:08)=T}]", 1},
};

// GoogleTest parameter names may hold only letters, digits and underscores, so every other byte
// becomes '_', including each byte of a UTF-8 character. "deleted by ours, changed by theirs"
// becomes "deleted_by_ours__changed_by_theirs". Rows must stay unique after this mapping.
inline std::string MergeCaseName(const TMergeCase& c) {
    std::string name;
    for (const char ch : std::string(c.Name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

// GoogleTest names a failing case by this.
inline void PrintTo(const TMergeCase& c, std::ostream* out) {
    *out << c.Name;
}
