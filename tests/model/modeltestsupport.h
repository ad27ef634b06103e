// Shared by the model tests: the catalogue from the source tree and a compact text form of a tree.
#pragma once

#include "model/udatamodel.h"
#include "model/uentrytreenode.h"
#include "settings/umessages.h"

#include <gtest/gtest.h>

#include <string>

// Titles and texts come from the delivered catalogue, never from the user's installation.
class TCatalogueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SetLanguageDir(LOCKLEAF_SOURCE_DIR "/lang"); }
};

// The texts the window and the command line hand a new model: the catalogue's.
inline TModelTexts TestModelTexts() {
    return {Translate("tree.rootnode"), Translate("tree.defaultnode"), Translate("tree.defaultcontent")};
}

// "{name=bytes}" for each attachment of entry, in order.
inline std::string DumpAttachments(const TEntryTreeNode& entry) {
    std::string out;
    for (const TAttachment& attachment : entry.Attachments)
        out += '{' + attachment.Name + '=' + std::string(attachment.View()) + '}';
    return out;
}

// "[title|content{attachments} children...]" for every child of node, in order; the node itself is left out.
inline std::string DumpChildren(const TEntryTreeNode& node) {
    std::string out;
    for (const auto& child : node.Children) {
        out += '[' + child->Title + '|' + child->Content + DumpAttachments(*child) + DumpChildren(*child) + ']';
        EXPECT_EQ(child->Parent, &node) << "parent link of " << child->Title;
    }
    return out;
}
