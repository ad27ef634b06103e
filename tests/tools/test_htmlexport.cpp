#include "tools/uhtmlexport.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEntryTreeNode* Add(TEntryTreeNode* parent, const std::string& title, const std::string& text = {}) {
    auto* entry = new TEntryTreeNode(title);
    entry->Content = text;
    parent->AddChild(entry);
    return entry;
}

TEST(HtmlExport, ContentsHeadingsAndEscapedTexts) {
    TEntryTreeNode root("root");
    TEntryTreeNode* a = Add(&root, "A <b>&", "**bold** <script>x</script>");
    Add(a, "A.1", "text");
    Add(a, "A.2");
    Add(&root, "B");
    const std::string html = NotebookToHtml(root, "My \"notes\"");
    EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>My &quot;notes&quot;", 0),
              0u);
    EXPECT_NE(html.find("<nav class=\"contents\">\n<ul>\n<li><a href=\"#entry-1\">A &lt;b&gt;&amp;</a><ul>\n"
                        "<li><a href=\"#entry-2\">A.1</a></li>\n<li><a href=\"#entry-3\">A.2</a></li>\n</ul>\n"
                        "</li>\n<li><a href=\"#entry-4\">B</a></li>\n</ul>\n</nav>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<section>\n<h2 id=\"entry-1\" style=\"page-break-before: always\">A &lt;b&gt;&amp;</h2>\n"
                        "<p><strong>bold</strong> &lt;script&gt;x&lt;/script&gt;</p>\n"),
              std::string::npos);
    EXPECT_NE(html.find("<section>\n<h3 id=\"entry-2\">A.1</h3>"), std::string::npos);
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_EQ(html.find("src="), std::string::npos);
    // Well-formed enough for an XML reader: every element closed and nested.
    pugi::xml_document document;
    std::string xml = html.substr(html.find("<html>"));
    size_t meta = xml.find("<meta charset=\"utf-8\">");
    xml.replace(meta, 22, "<meta charset=\"utf-8\"/>");
    EXPECT_TRUE(document.load_string(xml.c_str())) << xml;
}

// The note's own headings sit below its entry's title: a "#" in an entry shown as h3 becomes h4.
TEST(HtmlExport, NoteHeadingsRankBelowTheEntryTitle) {
    TEntryTreeNode root("root");
    TEntryTreeNode* a = Add(&root, "A", "# Top\n## Next");
    Add(a, "A.1", "# Inner");
    const std::string html = NotebookToHtml(root, "n");
    EXPECT_NE(html.find(">A</h2>\n<h3>Top</h3>\n<h4>Next</h4>\n"), std::string::npos) << html;
    EXPECT_NE(html.find(">A.1</h3>\n<h4>Inner</h4>\n"), std::string::npos) << html;
}

// A page of one entry needs no contents and no page break before it.
TEST(HtmlExport, OneEntryHasNoContents) {
    TEntryTreeNode root("root");
    Add(&root, "Only", "text");
    const std::string html = NotebookToHtml(root, "n");
    EXPECT_EQ(html.find("<nav"), std::string::npos) << html;
    EXPECT_EQ(html.find("page-break"), std::string::npos) << html;
    EXPECT_NE(html.find("<h2 id=\"entry-1\">Only</h2>\n<p>text</p>"), std::string::npos) << html;
}

TEST(HtmlExport, DeepTreeNeedsNoRecursionAndCapsHeadings) {
    TEntryTreeNode root("root");
    TEntryTreeNode* node = &root;
    for (int i = 0; i < kMaxEntryDepth; ++i)
        node = Add(node, "t");
    const std::string html = NotebookToHtml(root, "deep");
    EXPECT_EQ(html.find("<h7"), std::string::npos);
    EXPECT_NE(html.find("<h6 id=\"entry-1000\">"), std::string::npos);
}

} // namespace
