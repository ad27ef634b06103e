/*
 * Merges one entry's attachments by name. Three hash maps index base, ours and theirs, so each
 * lookup costs constant time. One pass over ours decides, for each of ours' names, whether ours'
 * or theirs' bytes go in and collects the conflicts. A second pass adds the names only theirs has.
 * A last pass appends theirs' conflicting copies under fresh names built by
 * ConflictAttachmentName. The maps hold string_views into the entries' attachment names, so those
 * entries must stay unchanged while the maps live.
 */
#include "model/umergeattachments.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {
using TByName = std::unordered_map<std::string_view, const TAttachment*>;

// An entry may hold many attachments; looking each one up in a list would make the merge quadratic in them.
TByName ByName(const TEntryTreeNode* entry) {
    TByName byName;
    if (entry == nullptr)
        return byName;
    byName.reserve(entry->Attachments.size());
    for (const TAttachment& attachment : entry->Attachments)
        byName.emplace(attachment.Name, &attachment);
    return byName;
}

const TAttachment* Find(const TByName& byName, std::string_view name) {
    const auto found = byName.find(name);
    return found != byName.end() ? found->second : nullptr;
}
} // namespace

std::string ConflictAttachmentName(const std::string& name, const std::string& conflictSuffix) {
    const std::size_t dot = name.rfind('.');
    // A dot at position 0, as in ".profile", marks no ending, so the whole name is the stem; for
    // "scan.pdf" the dot is at 4, stemEnd is 4 and the ending is conflictSuffix + ".pdf".
    const std::size_t stemEnd = dot != std::string::npos && dot > 0 ? dot : name.size();
    const std::string ending = conflictSuffix + name.substr(stemEnd);
    // The stem keeps what the ending leaves of the limit: with a 40-byte ending, at most
    // kMaxAttachmentNameBytes - 40 stem bytes. When the ending alone reaches the limit, at most
    // one stem byte stays.
    std::size_t keep = ending.size() < kMaxAttachmentNameBytes
                           ? std::min(stemEnd, kMaxAttachmentNameBytes - ending.size())
                           : std::min<std::size_t>(stemEnd, 1);
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so that the cut never splits a
    // character; at stemEnd itself nothing is cut, so no check is needed there.
    while (keep > 0 && keep < stemEnd && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return SafeAttachmentName(name.substr(0, keep) + ending);
}

int MergeAttachments(const TEntryTreeNode* base, const TEntryTreeNode& ours, const TEntryTreeNode& theirs,
                     const std::string& conflictSuffix, TEntryTreeNode& merged, TAttachmentRenames* theirsRenamed) {
    const TByName inBase = ByName(base);
    const TByName inOurs = ByName(&ours);
    const TByName inTheirs = ByName(&theirs);
    // Kept by one side and removed by the other (or added, or there is no base): it stays unless the keeper left it
    // as it was.
    const auto changedSinceBase = [&inBase](const TAttachment& kept) {
        const TAttachment* was = Find(inBase, kept.Name);
        // Without a base, inBase is empty, so every one-sided attachment counts as changed and
        // stays: a two-way merge removes nothing.
        return was == nullptr || !was->SameBytes(kept);
    };
    std::vector<const TAttachment*> conflicting;
    for (const TAttachment& mine : ours.Attachments) {
        const TAttachment* other = Find(inTheirs, mine.Name);
        if (other == nullptr) {
            // Only ours has it: theirs removed it or ours added it; it goes only when ours left
            // the base's bytes as they were.
            if (changedSinceBase(mine))
                merged.Attachments.push_back(mine);
            continue;
        }
        const TAttachment* was = Find(inBase, mine.Name);
        // Ours still equals the base, so whatever theirs holds is the newer version and wins.
        const bool theirsOnlyChanged = was != nullptr && was->SameBytes(mine);
        merged.Attachments.push_back(theirsOnlyChanged ? *other : mine);
        // A conflict needs differing bytes and a change on both sides; with no base entry, any
        // difference is one.
        if (!mine.SameBytes(*other) && !theirsOnlyChanged && !(was != nullptr && was->SameBytes(*other)))
            conflicting.push_back(other);
    }
    for (const TAttachment& added : theirs.Attachments)
        if (Find(inOurs, added.Name) == nullptr && changedSinceBase(added))
            merged.Attachments.push_back(added);
    for (const TAttachment* other : conflicting) {
        TAttachment copy = *other;
        // Conflict copies are named last, so that FreeAttachmentName sees every name already in
        // merged.
        copy.Name = FreeAttachmentName(merged, ConflictAttachmentName(other->Name, conflictSuffix));
        if (theirsRenamed != nullptr)
            theirsRenamed->emplace(other->Name, copy.Name);
        merged.Attachments.push_back(std::move(copy));
    }
    return static_cast<int>(conflicting.size());
}
