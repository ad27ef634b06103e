/*
 * Exercises the notebook HTML export on small entry trees built in memory. NotebookToHtml gives
 * one page with a contents list, headings by depth, escaped text and attachments inlined as base64
 * data URLs. NotebookToPrintableHtml keeps pictures apart, once per distinct content, and names
 * other files with their size. Helpers build entries, attach reproducible binary data and read
 * data URLs back out of the output. Size texts come from message files, so those tests set the
 * language directory first and leave English loaded.
 */
#include "tools/uhtmlexport.h"

#include "crypto/ulockleafcrypto.h"
#include "settings/umessages.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

// Creates a child with the given title and note text, hangs it under parent and returns it so
// calls can nest.
TEntryTreeNode* Add(TEntryTreeNode* parent, const std::string& title, const std::string& text = {}) {
    auto* entry = new TEntryTreeNode(title);
    entry->Content = text;
    parent->AddChild(entry);
    return entry;
}

// Entries are numbered in tree order: A 1, A.1 2, A.2 3, B 4. The top level is h2 with a page
// break, and the level below is h3. Titles and note text are escaped while the note's Markdown
// still renders.
TEST(HtmlExport, ContentsHeadingsAndEscapedTexts) {
    TEntryTreeNode root("root");
    TEntryTreeNode* a = Add(&root, "A <b>&", "**bold** <script>x</script>");
    Add(a, "A.1", "text");
    Add(a, "A.2");
    Add(&root, "B");
    const std::string html = NotebookToHtml(root, "My \"notes\"").Text();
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
    // Neither the note's script tag nor any loaded resource may reach the page.
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_EQ(html.find("src="), std::string::npos);
    // Well-formed enough for an XML reader: every element closed and nested.
    pugi::xml_document document;
    // Parsing starts at the html element. The meta tag, 22 characters as written, never closes in
    // HTML, so it is made self-closing; the rest must parse unchanged.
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
    const std::string html = NotebookToHtml(root, "n").Text();
    EXPECT_NE(html.find(">A</h2>\n<h3>Top</h3>\n<h4>Next</h4>\n"), std::string::npos) << html;
    EXPECT_NE(html.find(">A.1</h3>\n<h4>Inner</h4>\n"), std::string::npos) << html;
}

// A page of one entry needs no contents and no page break before it.
TEST(HtmlExport, OneEntryHasNoContents) {
    TEntryTreeNode root("root");
    Add(&root, "Only", "text");
    const std::string html = NotebookToHtml(root, "n").Text();
    EXPECT_EQ(html.find("<nav"), std::string::npos) << html;
    EXPECT_EQ(html.find("page-break"), std::string::npos) << html;
    // The lone entry still gets id entry-1 and an h2.
    EXPECT_NE(html.find("<h2 id=\"entry-1\">Only</h2>\n<p>text</p>"), std::string::npos) << html;
}

// A chain of kMaxEntryDepth nested entries is exported. The one numbered 1000 must still be h6,
// and no h7 may appear.
TEST(HtmlExport, DeepTreeNeedsNoRecursionAndCapsHeadings) {
    TEntryTreeNode root("root");
    TEntryTreeNode* node = &root;
    for (int i = 0; i < kMaxEntryDepth; ++i)
        node = Add(node, "t");
    const std::string html = NotebookToHtml(root, "deep").Text();
    EXPECT_EQ(html.find("<h7"), std::string::npos);
    EXPECT_NE(html.find("<h6 id=\"entry-1000\">"), std::string::npos);
}

// Bytes no text would hold: every value, and a run of zeros.
std::string AllBytes(std::size_t size) {
    // The first quarter stays zero and the rest comes from a fixed-seed generator, so each run
    // attaches the same bytes. Each 32-bit draw is cut to one char.
    std::string bytes(size, '\0');
    std::mt19937 random(7);
    for (std::size_t i = size / 4; i < size; ++i)
        bytes[i] = static_cast<char>(random());
    return bytes;
}

void Attach(TEntryTreeNode& entry, const std::string& name, const std::string& bytes, const std::string& type) {
    // name is what the note's attachment: references must match; the bytes travel wrapped in
    // TSecretString.
    entry.Attachments.push_back(MakeAttachment(name, TSecretString(bytes), type));
}

// The bytes of the data: URL that follows the quote at or after from, with the media type it names.
std::pair<std::string, std::string> DataUrlAt(const std::string& html, std::size_t from) {
    // Offset 6 skips the quote and "data:", so the media type runs up to ";base64,". The payload
    // starts 8 past that marker and ends at the next quote. It must use only base64 characters,
    // and the buffer from Base64DecodedCapacity is trimmed to the decoded length.
    const std::size_t start = html.find("\"data:", from) + 6;
    const std::size_t comma = html.find(";base64,", start);
    const std::size_t end = html.find('"', comma);
    const std::string_view text = std::string_view(html).substr(comma + 8, end - comma - 8);
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string_view::npos);
    TBytes bytes(Base64DecodedCapacity(text));
    bytes.resize(Base64DecodeLenientInto(text, bytes.data()));
    return {html.substr(start, comma - start), std::string(bytes.begin(), bytes.end())};
}

// A saved page carries the entry's files: pictures shown from their own bytes, everything else (SVG too, which is
// a program) offered to save under its name; a name the entry lacks links nowhere.
TEST(HtmlExport, AttachmentsTravelInsideThePage) {
    TEntryTreeNode root("root");
    TEntryTreeNode* entry = Add(&root, "Trip",
                                "![the map](attachment:map.png) ![logo](attachment:logo.svg)\n"
                                "[ticket](attachment:ticket%20one.pdf), [gone](attachment:gone.pdf)");
    // The decoded data URLs must give back these exact bytes, zero run included.
    const std::string map = AllBytes(3000);
    const std::string ticket = AllBytes(1001);
    Attach(*entry, "map.png", map, "image/png");
    Attach(*entry, "logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "image/svg+xml");
    Attach(*entry, "ticket one.pdf", ticket, "application/pdf");
    const std::string html = NotebookToHtml(root, "n").Text();

    const std::size_t image = html.find("<img src=\"data:image/png;base64,");
    ASSERT_NE(image, std::string::npos) << html.substr(0, 2000);
    EXPECT_EQ(DataUrlAt(html, image), std::make_pair(std::string("image/png"), map));
    EXPECT_NE(html.find("\" alt=\"the map\" />", image), std::string::npos);
    // Only the PNG is a picture. The SVG reference after it must become a download link.
    EXPECT_EQ(html.find("<img", image + 1), std::string::npos) << "the SVG is no picture";
    const std::size_t logo = html.find("<a href=\"data:application/octet-stream;base64,");
    ASSERT_NE(logo, std::string::npos);
    EXPECT_EQ(DataUrlAt(html, logo).second, "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    EXPECT_NE(html.find("\" download=\"logo.svg\">logo</a>", logo), std::string::npos);
    // Searching past the logo's link keeps the two data URLs apart. The %20 reference matches
    // "ticket one.pdf", and the missing gone.pdf leaves only its text.
    const std::size_t file = html.find("<a href=\"data:", logo + 1);
    ASSERT_NE(file, std::string::npos);
    EXPECT_EQ(DataUrlAt(html, file), std::make_pair(std::string("application/octet-stream"), ticket));
    EXPECT_NE(html.find("\" download=\"ticket one.pdf\">ticket</a>, gone</p>", file), std::string::npos);
}

// Only the page's own stand-ins become files: a note that writes one, in any form, gets its text back.
TEST(HtmlExport, ANoteCannotNameAFileByItsStandIn) {
    TEntryTreeNode root("root");
    TEntryTreeNode* entry =
        Add(&root, "T",
            "`\"lockleaf-embed:p:0\"` \"lockleaf-embed:f:0\" [x](https://a/\"lockleaf-embed:p:0\")\n"
            "![y](attachment:a.png)");
    Attach(*entry, "a.png", AllBytes(10), "image/png");
    const std::string html = NotebookToHtml(root, "n").Text();
    // Equal first and last positions mean "data:" occurs once. The embed-like strings in the note,
    // inside code, bare or in a link target, produce no file.
    EXPECT_EQ(html.find("data:"), html.rfind("data:")) << "the one picture only";
    EXPECT_NE(html.find("<code>&quot;lockleaf-embed:p:0&quot;</code> &quot;lockleaf-embed:f:0&quot;"),
              std::string::npos)
        << html;
}

// A page for paper names each picture once, by its bytes, however often it is shown, and names other files with
// their size.
TEST(HtmlExport, PrintedPageNamesPicturesOnceAndFilesWithTheirSize) {
    SetLanguageDir(LOCKLEAF_SOURCE_DIR "/lang");
    LoadMessages("en");
    TEntryTreeNode root("root");
    TEntryTreeNode* one =
        Add(&root, "One", "![a](attachment:a.png) ![again](attachment:a.png) [doc](attachment:d.pdf)");
    TEntryTreeNode* two = Add(&root, "Two", "![same bytes](attachment:b.png) ![svg](attachment:s.svg)");
    const std::string picture = AllBytes(64);
    Attach(*one, "a.png", picture, "image/png");
    Attach(*one, "d.pdf", AllBytes(1536), "application/pdf");
    Attach(*two, "b.png", picture, "image/png");
    Attach(*two, "s.svg", "<svg/>", "image/svg+xml");
    const TPrintablePage page = NotebookToPrintableHtml(root, "n");
    // a.png and b.png hold the same 64 bytes, so one picture serves all three references. The SVG
    // is not among the pictures.
    ASSERT_EQ(page.Pictures.size(), 1u);
    EXPECT_EQ(page.Pictures[0].Bytes->View(), picture);
    EXPECT_EQ(page.Pictures[0].MediaType, "image/png");
    const std::string& html = page.Html.Text();
    const std::string image = "<img src=\"" + page.Pictures[0].Url + "\"";
    // The first img using that URL is the one with alt "a", so the note's order is kept.
    EXPECT_EQ(html.find(image + " alt=\"a\""), html.find(image)) << html;
    EXPECT_NE(html.find(image + " alt=\"again\""), std::string::npos);
    EXPECT_NE(html.find(image + " alt=\"same bytes\""), std::string::npos);
    // d.pdf is 1536 bytes, which reads 1.5 KiB. "<svg/>" is 6 bytes.
    EXPECT_NE(html.find(" d.pdf (1.5 KiB)</p>"), std::string::npos) << html;
    EXPECT_NE(html.find(" s.svg (6 bytes)</p>"), std::string::npos) << html;
    EXPECT_EQ(html.find("data:"), std::string::npos);
}

TEST(HtmlExport, SizesInBothLanguages) {
    SetLanguageDir(LOCKLEAF_SOURCE_DIR "/lang");
    // Up to 1023 the size stays in bytes. 10188 is 9.949 KiB and shows 9.9, while 10189 is 9.950,
    // rounds to 10 and drops the decimal. 1048575 rounds to 1024 KiB without switching unit, and 5
    // << 29 is 2560 MiB, with no larger unit.
    const std::pair<std::size_t, const char*> english[] = {
        {0, "0 bytes"},    {1023, "1023 bytes"},          {1024, "1.0 KiB"},        {10188, "9.9 KiB"},
        {10189, "10 KiB"}, {1024 * 1024 - 1, "1024 KiB"}, {1024 * 1024, "1.0 MiB"}, {5u << 29, "2560 MiB"}};
    LoadMessages("en");
    for (const auto& [bytes, text] : english)
        EXPECT_EQ(AttachmentSizeText(bytes), text) << bytes;
    LoadMessages("de");
    // German messages use a decimal comma and the word "Bytes".
    EXPECT_EQ(AttachmentSizeText(1536), "1,5 KiB");
    EXPECT_EQ(AttachmentSizeText(12), "12 Bytes");
    // English is loaded again so later tests see the same texts.
    LoadMessages("en");
}

} // namespace
