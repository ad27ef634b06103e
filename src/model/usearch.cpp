#include "model/usearch.h"

#include "crypto/ulockleafcrypto.h"

#include "core/uutf8text.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <optional>
#include <string_view>

namespace {

constexpr std::size_t kSnippetContext = 25;
constexpr std::size_t kFirstPiece = 64;
constexpr std::size_t kLargestPiece = 64 * 1024;
constexpr std::size_t kLargestBatch = 4096;

bool IsBlankQuery(const std::string& query) {
    return std::all_of(query.begin(), query.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
}

// lowered is text lowered code point by code point, hitByte the byte offset of the first match in it.
// Positions are carried over through code point counts, which lowering keeps, never through byte offsets.
// validUtf8: the text up to the end of lowered is valid UTF-8, which allows counting without decoding.
// matchStart and matchEnd receive where the match lies in text.
std::string SnippetAround(std::string_view text, std::string_view lowered, std::size_t hitByte, std::size_t matchLength,
                          bool validUtf8, std::size_t& matchStart, std::size_t& matchEnd) {
    const std::string_view before = lowered.substr(0, hitByte);
    const std::size_t hitIndex = validUtf8 ? Utf8CodePointCountValid(before) : Utf8CodePointCount(before);
    const std::size_t startIndex = hitIndex > kSnippetContext ? hitIndex - kSnippetContext : 0;
    const std::size_t startByte = validUtf8 ? Utf8AdvanceValid(text, 0, startIndex) : Utf8Advance(text, 0, startIndex);
    const std::size_t hitOriginal = Utf8Advance(text, startByte, hitIndex - startIndex);
    matchStart = hitOriginal;
    matchEnd = Utf8Advance(text, hitOriginal, matchLength);
    const std::size_t endByte = Utf8Advance(text, matchEnd, kSnippetContext);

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

// Matches one entry at a time; one lowering buffer serves the whole search.
class TSearchMatcher {
public:
    explicit TSearchMatcher(std::string_view lower)
        : Lower(lower), LowerLength(Utf8CodePointCount(lower)), Searcher(lower.begin(), lower.end()) {}

    // Appends a hit for entry, whose place is path, when its title or text holds the query.
    void Match(TEntryTreeNode* entry, std::string_view path, TSearchResultList& hits) {
        const bool titleHit = Find(entry->Title).has_value();
        const auto textHit = Find(entry->Content);
        const TAttachment* attachmentHit = nullptr;
        if (!textHit)
            for (const TAttachment& attachment : entry->Attachments)
                if (Find(attachment.Name)) {
                    attachmentHit = &attachment;
                    break;
                }
        if (!titleHit && !textHit && attachmentHit == nullptr)
            return;
        TSearchResult hit{entry, entry->Id(), std::string(), std::string(path.empty() ? entry->Title : path)};
        if (textHit)
            hit.Snippet = SnippetAround(entry->Content, Lowered, *textHit, LowerLength, LoweredValid, hit.MatchStart,
                                        hit.MatchEnd);
        else if (attachmentHit != nullptr)
            // The file's name stands for the text around a match: it is what the user looked for.
            hit.Snippet = attachmentHit->Name;
        hits.push_back(std::move(hit));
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
    std::string Buffer;
    std::string_view Lowered;
    bool LoweredValid = true;
};

// Hands hits over in batches that start small, so the first hits go out at once, and grow, so that many hits
// cost few hand-overs.
class TBatcher {
public:
    TBatcher(const TSearchSink& sink) : Sink(sink) {}
    TSearchResultList Hits;

    void Check() {
        if (Hits.size() >= Size)
            Flush();
    }
    void Flush() {
        if (Hits.empty())
            return;
        Sink(std::move(Hits));
        Hits = TSearchResultList();
        Size = std::min(Size * 2, kLargestBatch);
    }

private:
    const TSearchSink& Sink;
    std::size_t Size = 1;
};

// The place of an entry's hits: the titles from the search root down to its parent, or its own title for
// the search root. Appending one title to the parent's place gives a child's.
void AppendToPlace(std::string& place, const std::string& title) {
    if (!place.empty())
        place += " > ";
    place += title;
}

// One level of the walk: an entry, the next of its children to visit, and the length of the place string
// before the entry's title was appended.
struct TWalkFrame {
    TEntryTreeNode* Entry;
    std::size_t NextChild;
    std::size_t PlaceLength;
};

} // namespace

TSearchResult::~TSearchResult() {
    // The whole buffer: a moved-from short string keeps its bytes in place.
    SecureWipe(Snippet.data(), Snippet.capacity());
    SecureWipe(Path.data(), Path.capacity());
}

TSearchResultList Search(const TEntryTreeNode* root, const std::string& query) {
    TSearchResultList results;
    const std::atomic<bool> never{false};
    (void)SearchSteps(root, root, query, never, [&results](TSearchResultList&& hits) {
        if (results.empty())
            results = std::move(hits);
        else
            std::move(hits.begin(), hits.end(), std::back_inserter(results));
    });
    return results;
}

// An explicit stack instead of recursion: the document decides the depth. The place of the entry being
// visited is kept in one string that grows and shrinks by one title per level.
const TEntryTreeNode* SearchSteps(const TEntryTreeNode* root, const TEntryTreeNode* from, const std::string& query,
                                  const std::atomic<bool>& cancel, const TSearchSink& sink) {
    if (!root || !from || IsBlankQuery(query))
        return nullptr;
    const std::string lower = LowerCase(query);
    TSearchMatcher matcher(lower);
    TBatcher batcher(sink);
    std::vector<TWalkFrame> stack;
    std::string place;
    // The results hand out entries for the caller to change, as the search window does with the tree.
    auto* start = const_cast<TEntryTreeNode*>(from);
    if (start != root) {
        // Going on after an earlier walk: the levels above start, each one past the child on the way down.
        std::vector<TEntryTreeNode*> chain;
        for (TEntryTreeNode* e = start->Parent; e != nullptr; e = e->Parent) {
            chain.push_back(e);
            if (e == root)
                break;
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            TEntryTreeNode* below = std::next(it) != chain.rend() ? *std::next(it) : start;
            const std::size_t length = place.size();
            AppendToPlace(place, (*it)->Title);
            stack.push_back({*it, static_cast<std::size_t>((*it)->IndexOfChild(below)) + 1, length});
        }
    }
    TEntryTreeNode* next = start;
    while (true) {
        if (next != nullptr) {
            if (cancel.load(std::memory_order_relaxed)) {
                batcher.Flush();
                return next;
            }
            matcher.Match(next, stack.empty() ? std::string_view(next->Title) : std::string_view(place), batcher.Hits);
            batcher.Check();
            const std::size_t length = place.size();
            AppendToPlace(place, next->Title);
            stack.push_back({next, 0, length});
        }
        if (stack.empty())
            break;
        TWalkFrame& top = stack.back();
        if (top.NextChild < top.Entry->Children.size()) {
            next = top.Entry->Children[top.NextChild++].get();
        } else {
            place.resize(top.PlaceLength);
            stack.pop_back();
            next = nullptr;
        }
    }
    batcher.Flush();
    return nullptr;
}

std::size_t SearchAmong(const TSearchResultList& candidates, const std::string& query, const std::atomic<bool>& cancel,
                        const TSearchSink& sink) {
    if (IsBlankQuery(query))
        return candidates.size();
    const std::string lower = LowerCase(query);
    TSearchMatcher matcher(lower);
    TBatcher batcher(sink);
    std::size_t checked = 0;
    for (; checked < candidates.size() && !cancel.load(std::memory_order_relaxed); ++checked) {
        matcher.Match(candidates[checked].Node, candidates[checked].Path, batcher.Hits);
        batcher.Check();
    }
    batcher.Flush();
    return checked;
}

bool SearchNarrows(const std::string& previous, const std::string& query) {
    return !IsBlankQuery(previous) && LowerCase(query).find(LowerCase(previous)) != std::string::npos;
}

std::string MakeSnippet(const std::string& text, const std::string& lower) {
    if (lower.empty())
        return std::string();
    const std::string lowered = LowerCase(text);
    const std::size_t hit = lowered.find(lower);
    if (hit == std::string::npos)
        return std::string();
    std::size_t start = 0;
    std::size_t end = 0;
    return SnippetAround(text, lowered, hit, Utf8CodePointCount(lower), false, start, end);
}
