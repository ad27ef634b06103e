// The open document: the never shown root entry, the document password, tree operations and search.
#pragma once

#include "model/uentrytreenode.h"

#include <memory>
#include <string>
#include <vector>

class TDataModel {
public:
    TDataModel(); // InitTree, then AddDefaultEntry
    ~TDataModel();
    TDataModel(const TDataModel&) = delete;
    TDataModel& operator=(const TDataModel&) = delete;

    std::unique_ptr<TEntryTreeNode> RootNode;
    std::string Password;

    void InitTree();
    void AddDefaultEntry();
    void ClearTree();
    TEntryTreeNode* AddNode(TEntryTreeNode* parent, const std::string& title);
    void DeleteNode(TEntryTreeNode* node);
    void RenameNode(TEntryTreeNode* node, const std::string& title);
    void SetNodeContent(TEntryTreeNode* node, const std::string& text);
    void SaveToFile(const std::string& fileName) const;
    void LoadFromFile(const std::string& fileName);
};

struct TSearchResult {
    TEntryTreeNode* Node = nullptr; // not owned
    std::string Snippet;
    std::string Path;
};

using TSearchResultList = std::vector<TSearchResult>;

[[nodiscard]] TSearchResultList Search(const TEntryTreeNode* root, const std::string& query);
// Lower: the already lower-cased query.
[[nodiscard]] std::string MakeSnippet(const std::string& text, const std::string& lower);
