#include "model/udatamodel.h"
#include "model/uutf8text.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>

namespace {

constexpr std::size_t kSnippetContext = 25;
constexpr std::size_t kFirstPiece = 64;
constexpr std::size_t kLargestPiece = 64 * 1024;

bool IsBlankQuery(const std::string& query) {
    return std::all_of(query.begin(), query.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
}

// lowered is text lowered code point by code point, hitByte the byte offset of the first match in it.
// Positions are carried over through code point counts, which lowering keeps, never through byte offsets.
// validUtf8: the text up to the end of lowered is valid UTF-8, which allows counting without decoding.
std::string SnippetAround(std::string_view text, std::string_view lowered, std::size_t hitByte, std::size_t matchLength,
                          bool validUtf8) {
    const std::string_view before = lowered.substr(0, hitByte);
    const std::size_t hitIndex = validUtf8 ? Utf8CodePointCountValid(before) : Utf8CodePointCount(before);
    const std::size_t startIndex = hitIndex > kSnippetContext ? hitIndex - kSnippetContext : 0;
    const std::size_t startByte = validUtf8 ? Utf8AdvanceValid(text, 0, startIndex) : Utf8Advance(text, 0, startIndex);
    const std::size_t hitOriginal = Utf8Advance(text, startByte, hitIndex - startIndex);
    const std::size_t endByte = Utf8Advance(text, hitOriginal, matchLength + kSnippetContext);

    std::string snippet;
    snippet.reserve(endByte - startByte + 6);
    if (startIndex > 0)
        snippet += "...";
    for (char c : text.substr(startByte, endByte - startByte)) {
        if (c == '\n')
            snippet += ' ';
        else if (c != '\r')
            snippet += c;
    }
    if (endByte < text.size())
        snippet += "...";
    return snippet;
}

class TSearchWalk {
public:
    TSearchWalk(std::string_view lower, TSearchResultList& results)
        : Lower(lower), LowerLength(Utf8CodePointCount(lower)), Searcher(lower.begin(), lower.end()), Results(results) {
    }

    void Visit(TEntryTreeNode* entry, const std::string& parentPath) {
        const bool titleHit = Find(entry->Title).has_value();
        const auto textHit = Find(entry->Content);
        std::string snippet;
        if (textHit)
            snippet = SnippetAround(entry->Content, Lowered, *textHit, LowerLength, LoweredValid);
        if (titleHit || textHit)
            Results.push_back({entry, std::move(snippet), parentPath.empty() ? entry->Title : parentPath});
        const std::string childPath = parentPath.empty() ? entry->Title : parentPath + " > " + entry->Title;
        for (const auto& child : entry->Children)
            Visit(child.get(), childPath);
    }

private:
    // Byte offset of the first match in the lowered text, whose lowered start stays in Lowered until the next
    // call. The text is lowered piece by piece and the walk stops at the first match, so a match near the
    // start of a long text costs little more than the bytes before it.
    std::optional<std::size_t> Find(std::string_view text) {
        std::size_t done = 0;
        std::size_t used = 0;
        std::size_t searchFrom = 0;
        std::size_t piece = kFirstPiece;
        LoweredValid = true;
        while (done < text.size()) {
            const std::size_t next = Utf8BoundaryAtOrAfter(text, std::min(text.size(), done + piece));
            used = AppendLowerCase(text.substr(done, next - done), Buffer, used, LoweredValid);
            done = next;
            const char* base = Buffer.data();
            const char* hit = std::search(base + searchFrom, base + used, Searcher);
            if (hit != base + used) {
                Lowered = {base, used};
                return static_cast<std::size_t>(hit - base);
            }
            // A match not yet seen must end in the next piece.
            searchFrom = std::max(searchFrom, used >= Lower.size() ? used - Lower.size() + 1 : 0);
            piece = std::min(piece * 4, kLargestPiece);
        }
        Lowered = {Buffer.data(), used};
        return std::nullopt;
    }

    std::string_view Lower;
    std::size_t LowerLength;
    std::boyer_moore_horspool_searcher<std::string_view::const_iterator> Searcher;
    TSearchResultList& Results;
    std::string Buffer;
    std::string_view Lowered;
    bool LoweredValid = true;
};

} // namespace

TSearchResultList Search(const TEntryTreeNode* root, const std::string& query) {
    TSearchResultList results;
    if (!root || IsBlankQuery(query))
        return results;
    const std::string lower = LowerCase(query);
    TSearchWalk walk(lower, results);
    // The results hand out entries for the caller to change, as the search window does with the tree.
    walk.Visit(const_cast<TEntryTreeNode*>(root), std::string());
    return results;
}

std::string MakeSnippet(const std::string& text, const std::string& lower) {
    if (lower.empty())
        return std::string();
    const std::string lowered = LowerCase(text);
    const std::size_t hit = lowered.find(lower);
    if (hit == std::string::npos)
        return std::string();
    return SnippetAround(text, lowered, hit, Utf8CodePointCount(lower), false);
}
