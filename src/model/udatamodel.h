// The open document: the never shown root entry, the document password and the tree operations.
#pragma once

#include "crypto/usecrets.h"
#include "model/udiskversion.h"
#include "model/uentryindex.h"
#include "model/uentrytreenode.h"
#include "model/utreeobserver.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The texts the model titles entries with, in the user's language: whoever makes a model hands them in.
struct TModelTexts {
    std::string RootTitle;      // of the never shown root entry
    std::string DefaultTitle;   // of the one entry of a new document
    std::string DefaultContent; // its text
};

class TDataModel {
public:
    explicit TDataModel(TModelTexts texts); // InitTree, then AddDefaultEntry
    ~TDataModel();
    TDataModel(const TDataModel&) = delete;
    TDataModel& operator=(const TDataModel&) = delete;

    // The never shown root entry, whose children are the top-level entries. The model owns it: the tree is
    // replaced only through ReplaceRoot and TakeRoot.
    [[nodiscard]] TEntryTreeNode* RootNode() const { return FRootNode.get(); }
    // The password the document is written under; wiped when replaced or cleared.
    [[nodiscard]] const TSecretString& Password() const { return FPassword; }

    // The tree replaced by root; the old tree is freed, and freed entries wipe their texts.
    void ReplaceRoot(std::unique_ptr<TEntryTreeNode> root);
    // The same, handing the old tree back to be freed elsewhere (freeing wipes every text of it).
    [[nodiscard]] std::unique_ptr<TEntryTreeNode> ExchangeRoot(std::unique_ptr<TEntryTreeNode> root);
    // Hands the tree over; the model is left with an empty root.
    [[nodiscard]] std::unique_ptr<TEntryTreeNode> TakeRoot();
    // Moves every child of source below parent (null: the top level), after parent's own children, when they fit
    // within kMaxEntryDepth; returns the first one moved, or null when source has none. Throws
    // std::length_error, moving nothing, when they would nest too deep.
    TEntryTreeNode* AdoptChildren(TEntryTreeNode* parent, TEntryTreeNode& source);
    // The text of the entry with that id; false when the document has no such entry.
    bool SetEntryText(TEntryId id, std::string_view text);

    void InitTree();
    void AddDefaultEntry();
    void ClearTree();
    TEntryTreeNode* AddNode(TEntryTreeNode* parent, const std::string& title);
    void DeleteNode(TEntryTreeNode* node);
    void RenameNode(TEntryTreeNode* node, const std::string& title);
    void SetNodeContent(TEntryTreeNode* node, const std::string& text);
    // Moves that keep the tree within kMaxEntryDepth; each returns false and changes nothing when the move
    // cannot be made. Out of its parent, to right after it (not from the top level):
    bool MoveOutOfParent(TEntryTreeNode* node);
    // Into the sibling before it, as that sibling's last child:
    bool MoveIntoPreviousSibling(TEntryTreeNode* node);
    // Beside anchor, before or after it (not into its own subtree):
    bool MoveBeside(TEntryTreeNode* node, TEntryTreeNode* anchor, bool after);
    // One place up or down among its siblings:
    bool MoveUp(TEntryTreeNode* node);
    bool MoveDown(TEntryTreeNode* node);
    // Below parent at index, counted among parent's children once node has left its old place; kAtEnd makes
    // it the last child (not into its own subtree):
    static constexpr int kAtEnd = -1;
    bool MoveInto(TEntryTreeNode* node, TEntryTreeNode* parent, int index = kAtEnd);
    // The password the next save encrypts under; the previous one is wiped.
    void SetPassword(std::string_view password);
    void SetPassword(TSecretString&& password);
    // The entry named by its path of titles, as TEntryTreeNode::FindByTitlePath finds it below the root.
    [[nodiscard]] TEntryTreeNode* FindEntryByPath(const std::string& path) const;
    // Writes the tree under the password (see SaveDocumentFile).
    void SaveToFile(const std::string& fileName) const;
    // Replaces the tree by the file's, read under the password; on any error the model keeps the tree it had.
    // version, if given, receives the version of the file read.
    void LoadFromFile(const std::string& fileName, TDiskVersion* version = nullptr);

    // The files kept with the entry with that id (see TAttachment). Add gives the attachment a free name among
    // the entry's (FreeAttachmentName) and returns it; empty when the document has no such entry. Remove hands the
    // attachment back with its place, so that it can be put back with Insert. Rename is false, changing nothing,
    // when newName is no attachment name or is taken.
    std::string AddAttachment(TEntryId id, TAttachment attachment);
    struct TRemovedAttachment {
        TAttachment Attachment;
        std::size_t Index = 0;
    };
    std::optional<TRemovedAttachment> RemoveAttachment(TEntryId id, std::string_view name);
    bool InsertAttachment(TEntryId id, TRemovedAttachment removed);
    bool RenameAttachment(TEntryId id, std::string_view name, std::string_view newName);

    // The notebook's own dictionary (see TNotebookWords): whether it holds word, and adding one to it. Add is
    // false when word is no word or is there already.
    [[nodiscard]] bool HasNotebookWord(std::string_view word) const;
    bool AddNotebookWord(std::string_view word);
    [[nodiscard]] std::size_t NotebookWordCount() const;

    // The entry of this document with that id, or null when it has none (any more): whatever was freed, moved,
    // loaded or replaced in the meantime. The first look-up after a change may walk the tree once.
    [[nodiscard]] TEntryTreeNode* FindEntry(TEntryId id);

    [[nodiscard]] const TModelTexts& Texts() const { return FTexts; }

    // The view told about every change of the tree's shape and titles (null: none); not owned. Texts are not
    // announced: no view of the tree shows them.
    void SetObserver(TTreeObserver* observer) { FObserver = observer; }
    [[nodiscard]] TTreeObserver* Observer() const { return FObserver; }

    // How many entries the document holds (the root not counted). Counted again only after entries were added,
    // moved, freed or the tree replaced, so that asking on every keystroke costs nothing.
    [[nodiscard]] int EntryCount() const;

private:
    // Puts node below parent at index (counted once node has left its old place), announced as a move when it
    // was in the tree already and as an insertion otherwise.
    void Place(TEntryTreeNode* node, TEntryTreeNode* parent, int index);
    // Replaces the tree, announced as a reset; returns the old one.
    std::unique_ptr<TEntryTreeNode> SwapRoot(std::unique_ptr<TEntryTreeNode> root);

    TTreeObserver* FObserver = nullptr;
    std::unique_ptr<TEntryTreeNode> FRootNode;
    TSecretString FPassword;
    TModelTexts FTexts;
    TEntryIndex FEntryIndex;
    struct TCountStamp {
        const TEntryTreeNode* Root = nullptr;
        std::uint64_t Freed = 0;
        std::uint64_t Attached = 0;
        int TopLevel = -1;
        bool operator==(const TCountStamp&) const = default;
    };
    mutable TCountStamp FCountStamp;
    mutable int FEntryCount = 0;
};
