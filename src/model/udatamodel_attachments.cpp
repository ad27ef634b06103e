/*
 * Attachment edits on the model. Each method finds the entry by id through FindEntry and returns
 * empty, nullopt or false when that entry is gone, then changes the entry's Attachments vector
 * directly. RemoveAttachment and InsertAttachment work as a pair: the removed attachment carries
 * its old index, so Insert can put it back where it was.
 */
#include "model/udatamodel.h"

#include <algorithm>
#include <utility>

std::string TDataModel::AddAttachment(TEntryId id, TAttachment attachment) {
    TEntryTreeNode* entry = FindEntry(id);
    if (entry == nullptr)
        return {};
    // The requested name may be taken, so the stored name can differ from it. It is read back from
    // back() because attachment has been moved from.
    attachment.Name = FreeAttachmentName(*entry, attachment.Name);
    entry->Attachments.push_back(std::move(attachment));
    return entry->Attachments.back().Name;
}

std::optional<TDataModel::TRemovedAttachment> TDataModel::RemoveAttachment(TEntryId id, std::string_view name) {
    TEntryTreeNode* entry = FindEntry(id);
    if (entry == nullptr)
        return std::nullopt;
    auto& attachments = entry->Attachments;
    const auto it = std::find_if(attachments.begin(), attachments.end(),
                                 [name](const TAttachment& attachment) { return attachment.Name == name; });
    if (it == attachments.end())
        return std::nullopt;
    // The index is taken before erase, which invalidates it.
    TRemovedAttachment removed{std::move(*it), static_cast<std::size_t>(it - attachments.begin())};
    attachments.erase(it);
    return removed;
}

bool TDataModel::InsertAttachment(TEntryId id, TRemovedAttachment removed) {
    TEntryTreeNode* entry = FindEntry(id);
    if (entry == nullptr)
        return false;
    // Added again under the same name in the meantime: the one put back gets a free name.
    removed.Attachment.Name = FreeAttachmentName(*entry, removed.Attachment.Name);
    auto& attachments = entry->Attachments;
    // Clamped because attachments may have been removed meanwhile. For example, index 5 with 3
    // attachments left puts it at 3, the end.
    const std::size_t index = std::min(removed.Index, attachments.size());
    attachments.insert(attachments.begin() + static_cast<std::ptrdiff_t>(index), std::move(removed.Attachment));
    return true;
}

bool TDataModel::RenameAttachment(TEntryId id, std::string_view name, std::string_view newName) {
    TEntryTreeNode* entry = FindEntry(id);
    if (entry == nullptr || !IsAttachmentName(newName))
        return false;
    // Renaming to the same name succeeds only when that attachment exists, and it changes nothing.
    if (name == newName)
        return FindAttachment(*entry, name) != nullptr;
    if (FindAttachment(*entry, newName) != nullptr)
        return false;
    for (TAttachment& attachment : entry->Attachments)
        if (attachment.Name == name) {
            attachment.Name = std::string(newName);
            return true;
        }
    return false;
}
