// Searching an entry tree for a text, at once or in steps, with an excerpt around each hit.
#pragma once

#include "model/uentrytreenode.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// A hit. Node is for the search itself, which may narrow a longer query among the hits of a shorter one, and
// is valid only while the tree is unchanged; whoever keeps a hit beyond that (a window across its event loop)
// goes by Id.
// A hit holds note text (its excerpt and the titles of its path): wiped when the hit goes.
struct TSearchResult {
    TEntryTreeNode* Node = nullptr; // not owned
    TEntryId Id = kNoEntryId;
    std::string Snippet;
    // The titles from the search root down to the entry's parent; the entry's own title when that is empty
    // (the search root itself, or an entry below titles left empty).
    std::string Path;
    // Byte offsets of the first match in the entry's text, for a window to select it; kNoMatch when only the
    // title matched.
    static constexpr std::size_t kNoMatch = static_cast<std::size_t>(-1);
    std::size_t MatchStart = kNoMatch;
    std::size_t MatchEnd = kNoMatch;

    TSearchResult() = default;
    TSearchResult(TEntryTreeNode* node, TEntryId id, std::string snippet, std::string path)
        : Node(node), Id(id), Snippet(std::move(snippet)), Path(std::move(path)) {}
    TSearchResult(const TSearchResult&) = default;
    TSearchResult(TSearchResult&&) noexcept = default;
    TSearchResult& operator=(const TSearchResult&) = default;
    TSearchResult& operator=(TSearchResult&&) noexcept = default;
    ~TSearchResult();
};

using TSearchResultList = std::vector<TSearchResult>;

[[nodiscard]] TSearchResultList Search(const TEntryTreeNode* root, const std::string& query);

// Search in steps, for a window that searches while the user types, off its own thread. The tree must not
// change while a step runs or between the steps of one search.
using TSearchSink = std::function<void(TSearchResultList&& hits)>;
// Visits root's tree in the order of Search from the entry `from` on (root: all of it) and hands the hits to
// sink in batches, the first at the first hit. Stops before the next entry once cancel is set and returns that
// entry, to go on from later; nullptr when the walk reached the end.
[[nodiscard]] const TEntryTreeNode* SearchSteps(const TEntryTreeNode* root, const TEntryTreeNode* from,
                                                const std::string& query, const std::atomic<bool>& cancel,
                                                const TSearchSink& sink);
// The hits for query among candidates, in their order, as Search would give them when every entry that can
// hold query is among the candidates. Returns how many candidates were looked at: fewer than all when cancel
// stopped it.
std::size_t SearchAmong(const TSearchResultList& candidates, const std::string& query, const std::atomic<bool>& cancel,
                        const TSearchSink& sink);
// Whether every hit of query is also a hit of previous, so that query can be searched among previous's hits.
[[nodiscard]] bool SearchNarrows(const std::string& previous, const std::string& query);
// Lower: the already lower-cased query.
[[nodiscard]] std::string MakeSnippet(const std::string& text, const std::string& lower);
