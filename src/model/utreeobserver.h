// What a view of the tree is told before and after the data model changes it, so that it can follow the change
// instead of building itself again. Every "about to" notice is followed by its closing one; in between the view
// must not read the tree. Indexes count among the parent's children as they are before the change.
#pragma once

#include "model/uentrytreenode.h"

class TTreeObserver {
public:
    virtual ~TTreeObserver() = default;

    // The children first .. last of parent are made or put there.
    virtual void EntriesAboutToBeInserted(const TEntryTreeNode& parent, int first, int last) = 0;
    virtual void EntriesInserted() = 0;
    // The children first .. last of parent leave the tree, freed or handed over.
    virtual void EntriesAboutToBeRemoved(const TEntryTreeNode& parent, int first, int last) = 0;
    virtual void EntriesRemoved() = 0;
    // The child index of from moves below to, before the child that is at toIndex now (its child count: last).
    virtual void EntryAboutToBeMoved(const TEntryTreeNode& from, int index, const TEntryTreeNode& to, int toIndex) = 0;
    virtual void EntryMoved() = 0;
    virtual void EntryRetitled(const TEntryTreeNode& entry) = 0;
    // The whole tree is replaced.
    virtual void TreeAboutToBeReset() = 0;
    virtual void TreeReset() = 0;
};
