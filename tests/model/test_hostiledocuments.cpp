// Documents nobody should write but anybody can: malformed XML, bytes that are not UTF-8, trees deeper than the
// window can show, entries that borrow titles from far below.
#include "model/udocumentxml.h"
#include "modeltestsupport.h"

#include <pugixml.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using HostileDocuments = TCatalogueTest;

// The one entry element inside entries is read as the root itself, so the elements passed in
// become the root's children, which is how the tree walk below pairs them.
std::string InEntries(const std::string& entries) {
    return "<xml><entries><entry>" + entries + "</entry></entries></xml>";
}

// A chain of depth entries, each titled by its level; inner is put inside the deepest one.
std::string Chain(int depth, const std::string& inner = {}) {
    // Chain(3) gives the entries 1, 2 and 3, each inside the one before, below the root.
    std::string xml;
    for (int level = 1; level <= depth; ++level)
        xml += "<entry><title>" + std::to_string(level) + "</title>";
    xml += inner;
    for (int level = 1; level <= depth; ++level)
        xml += "</entry>";
    return InEntries(xml);
}

// Parses with the root title "Root" and returns the message, or "no error", which no expected
// fragment matches.
std::string ErrorOf(const std::string& xml) {
    try {
        (void)ParseDocumentXml(xml, "Root");
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

int ChainDepth(const TEntryTreeNode& root) {
    int depth = 0;
    // Follows only first children, so on a chain it counts the entries below root: Chain(3) gives
    // 3.
    for (const TEntryTreeNode* node = &root; !node->Children.empty(); node = node->GetChild(0))
        ++depth;
    return depth;
}

struct TStrictCase {
    const char* Name;
    std::string Xml;
    const char* Error; // part of the message, or nullptr when the document loads
};

class StrictCases : public TCatalogueTest, public ::testing::WithParamInterface<TStrictCase> {};

// A case with a null Error must load; otherwise the message must contain the fragment.
TEST_P(StrictCases, Refused) {
    const std::string error = ErrorOf(GetParam().Xml);
    if (GetParam().Error == nullptr)
        EXPECT_EQ(error, "no error");
    else
        EXPECT_NE(error.find(GetParam().Error), std::string::npos) << error;
}

// Refused: any reference that is undefined, unfinished or out of range, even in an element the
// reader skips or in an attribute; a second document element; text before or after it; bytes that
// are not UTF-8 in text or element names; and an encoded surrogate. Loaded: a NUL character
// reference, a byte order mark with a declaration, comment and processing instruction around the
// document element, and the predefined and character references.
INSTANTIATE_TEST_SUITE_P(
    HostileDocuments, StrictCases,
    ::testing::Values(
        TStrictCase{"BareAmpersand", InEntries("<entry><title>a & b</title></entry>"), "reference"},
        TStrictCase{"UndefinedEntity", InEntries("<entry><title>&nbsp;</title></entry>"), "reference"},
        TStrictCase{"UnfinishedReference", InEntries("<entry><title>&amp</title></entry>"), "reference"},
        TStrictCase{"ReferenceOutOfRange", InEntries("<entry><title>&#x110000;</title></entry>"), "reference"},
        TStrictCase{"BadReferenceInAnUnreadElement", InEntries("<extra>&bogus;</extra>"), "reference"},
        TStrictCase{"BadReferenceInAnAttribute", "<xml a=\"&x;\"><entries/></xml>", "reference"},
        TStrictCase{"TwoDocumentElements", "<xml><entries/></xml><xml/>", "exactly one document element"},
        TStrictCase{"TextAfterTheDocumentElement", "<xml><entries/></xml>stray", "XML error"},
        TStrictCase{"TextBeforeTheDocumentElement", "stray<xml><entries/></xml>", "XML error"},
        TStrictCase{"Latin1Text", InEntries("<entry><title>caf\xE9</title></entry>"), "not valid UTF-8"},
        TStrictCase{"Latin1InAnElementName", "<xml><entr\xE9/><entries/></xml>", "not valid UTF-8"},
        TStrictCase{"EncodedSurrogate", InEntries("<entry><title>\xED\xA0\x80</title></entry>"), "not valid UTF-8"},
        TStrictCase{"NulReferenceLoads", InEntries("<entry><title>&#x0;</title></entry>"), nullptr},
        TStrictCase{"MarkupAroundTheDocumentElementLoads",
                    "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- c --><xml><entries/></xml>\n<?pi?>\n", nullptr},
        TStrictCase{"PredefinedAndCharacterReferencesLoad",
                    InEntries("<entry><title>&amp;&lt;&gt;&quot;&apos;&#65;&#x1F600;</title></entry>"), nullptr}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TDepthCase {
    const char* Name;
    int Depth;
    bool Loads;
};

class DepthCases : public TCatalogueTest, public ::testing::WithParamInterface<TDepthCase> {};

TEST_P(DepthCases, ChainOfEntries) {
    // At the limit the whole chain must load; one beyond or far beyond must be refused with a
    // message that names the limit.
    const std::string xml = Chain(GetParam().Depth);
    if (GetParam().Loads) {
        EXPECT_EQ(ChainDepth(*ParseDocumentXml(xml, "Root")), GetParam().Depth);
    } else {
        EXPECT_NE(ErrorOf(xml).find("deeper than " + std::to_string(kMaxEntryDepth)), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(HostileDocuments, DepthCases,
                         ::testing::Values(TDepthCase{"AtTheLimit", kMaxEntryDepth, true},
                                           TDepthCase{"OneBeyond", kMaxEntryDepth + 1, false},
                                           TDepthCase{"FiftyThousand", 50000, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(HostileDocuments, DeepElementsThatAreNotEntriesLoad) {
    // The 50000 nested x elements add no entry depth, and the one title far below them is still
    // found for the only entry.
    std::string inner;
    for (int i = 0; i < 50000; ++i)
        inner += "<x>";
    inner += "<title>deep</title>";
    for (int i = 0; i < 50000; ++i)
        inner += "</x>";
    const auto root = ParseDocumentXml(InEntries("<entry>" + inner + "</entry>"), "Root");
    ASSERT_EQ(root->ChildCount(), 1);
    EXPECT_EQ(root->GetChild(0)->Title, "deep");
}

// The rule written out once more with the XML library's own search: the text of the first element called name
// anywhere below element, or empty.
std::string FirstElementText(pugi::xml_node element, const char* name) {
    // find_node searches the descendants depth first in document order. A node that is not found
    // is null, and the value of its first child is empty.
    const pugi::xml_node found =
        element.find_node([name](pugi::xml_node node) { return std::string_view(node.name()) == name; });
    return found.first_child().value();
}

// Every entry of a generated document gets the title and text the one-element-at-a-time rule gives: the first
// title or content element anywhere below its own element.
TEST_F(HostileDocuments, BorrowedTitlesFollowTheFirstElementRule) {
    // The single top entry and its first child both borrow the title "in x" from an x element. The
    // second child borrows "second" and "deep c" from below, and the third borrows "hidden" and
    // "hc" from an entry inside extra, which is itself no entry of the tree. The fourth keeps
    // "own" but gets "only c", its child's content, because that comes before its own in document
    // order.
    const std::string xml = InEntries(
        "<entry><entry><content>c1</content><x><title>in x</title></x><entry><title>t2</title></entry></entry>"
        "<entry><entry><entry><content>deep c</content></entry><entry><title>second</title></entry></entry></entry>"
        "<entry><extra><entry><title>hidden</title><content>hc</content></entry></extra><entry/></entry>"
        "<entry><title>own</title><entry><content>only c</content></entry><content>own c</content></entry></entry>");
    const auto root = ParseDocumentXml(xml, "Root");

    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(xml.c_str()));
    std::vector<pugi::xml_node> elements{document.document_element().child("entries").child("entry")};
    std::vector<const TEntryTreeNode*> entries{root.get()};
    int checked = 0;
    // Walks the document and the tree side by side with two stacks that are popped together; each
    // entry's children must match its direct entry elements one for one, in order and in count.
    while (!elements.empty()) {
        const pugi::xml_node element = elements.back();
        const TEntryTreeNode* entry = entries.back();
        elements.pop_back();
        entries.pop_back();
        int index = 0;
        for (pugi::xml_node child : element.children("entry")) {
            const TEntryTreeNode* read = entry->GetChild(index++);
            EXPECT_EQ(read->Title, FirstElementText(child, "title"));
            EXPECT_EQ(read->Content, FirstElementText(child, "content"));
            elements.push_back(child);
            entries.push_back(read);
            ++checked;
        }
        EXPECT_EQ(entry->ChildCount(), index);
    }
    // Eleven: every entry element except the one inside extra.
    EXPECT_EQ(checked, 11);
}

// Searching each entry's subtree anew took minutes on such a file; one walk takes a moment.
TEST_F(HostileDocuments, EntriesWithoutTitlesOverAWideDeepTreeLoad) {
    std::string xml = "<xml><entries><entry>";
    // Each level carries 2000 empty elements, so the file is both wide and deep.
    const std::string padding = [] {
        std::string p;
        for (int i = 0; i < 2000; ++i)
            p += "<p/>";
        return p;
    }();
    for (int level = 0; level < kMaxEntryDepth; ++level)
        xml += "<entry>" + padding;
    // The only title sits at the bottom, so every entry on the chain borrows it.
    xml += "<title>bottom</title>";
    for (int level = 0; level < kMaxEntryDepth; ++level)
        xml += "</entry>";
    xml += "</entry></entries></xml>";
    const auto root = ParseDocumentXml(xml, "Root");
    EXPECT_EQ(ChainDepth(*root), kMaxEntryDepth);
    EXPECT_EQ(root->GetChild(0)->Title, "bottom");
}

TEST(HostileTrees, DeepTreeIsWrittenAndFreedWithoutRecursion) {
    auto root = std::make_unique<TEntryTreeNode>("root");
    TEntryTreeNode* node = root.get();
    for (int level = 0; level < 200000; ++level) {
        auto* child = new TEntryTreeNode("t");
        node->AddChild(child);
        node = child;
    }
    // The height counts the root too, giving 200001 nodes; Depth counts the steps up to the root,
    // 200000.
    EXPECT_EQ(root->SubtreeHeight(), 200001);
    EXPECT_EQ(node->Depth(), 200000);
    const TSecretString xml = BuildDocumentXml(*root);
    // Indentation stops growing, so the file grows with the number of entries, not with the depth squared.
    EXPECT_LT(xml.Size(), 200001u * 200);
    // Freeing the root frees the whole chain of 200000 entries.
    root.reset();
}

TEST(HostileTrees, TextThatIsNotUtf8IsNeverWritten) {
    // Five byte strings that are not valid UTF-8. Each is tried first as a title, then, with the
    // title set back to "fine", as the text, so the second throw can only come from the text two
    // levels below the root.
    for (const std::string bad : {"caf\xE9", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "ok\xFF"}) {
        TEntryTreeNode root("root");
        auto* child = new TEntryTreeNode("fine");
        root.AddChild(child);
        child->AddChild(new TEntryTreeNode(bad));
        EXPECT_THROW((void)BuildDocumentXml(root), std::runtime_error) << bad;
        child->GetChild(0)->Title = "fine";
        child->GetChild(0)->Content = bad;
        EXPECT_THROW((void)BuildDocumentXml(root), std::runtime_error) << bad;
    }
}

} // namespace
