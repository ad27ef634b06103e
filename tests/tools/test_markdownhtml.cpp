/*
 * Checks MarkdownToHtml on fixed samples: block and inline syntax, what is escaped or dropped, how
 * attachment references render through a lookup callback, how headings shift, and that hostile
 * inputs finish in bounded time. Each sample compares the whole output string, so any change in
 * whitespace or attribute order fails.
 */
#include "tools/umarkdownhtml.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

// Name becomes the test name; Html is the complete expected output.
struct TSample {
    const char* Name;
    std::string Markdown;
    std::string Html;
};

class MarkdownSamples : public testing::TestWithParam<TSample> {};

TEST_P(MarkdownSamples, Html) {
    EXPECT_EQ(MarkdownToHtml(GetParam().Markdown), GetParam().Html) << GetParam().Markdown;
}

// Seven # is no heading, and closing #s are dropped. Changing the bullet character starts a new
// list, and an ordered list keeps its first number as start. Table alignment comes from the
// colons, an escaped pipe stays in its cell, and short rows get empty cells. A rule row with fewer
// columns than the header makes no table. Links render only for web and mail schemes. Web pictures
// become links with the alt in brackets, and raw HTML is escaped.
INSTANTIATE_TEST_SUITE_P(
    MarkdownHtml, MarkdownSamples,
    testing::Values(
        TSample{"Empty", "", ""}, TSample{"Paragraph", "one\ntwo\n\nthree", "<p>one\ntwo</p>\n<p>three</p>\n"},
        TSample{"AtxHeadings", "# One\n### Three ###\n####### no", "<h1>One</h1>\n<h3>Three</h3>\n<p>####### no</p>\n"},
        TSample{"SetextHeadings", "Big\n===\nSmall\n---", "<h1>Big</h1>\n<h2>Small</h2>\n"},
        TSample{"Emphasis", "*em* _em_ **strong** __strong__ ***both*** ~~gone~~",
                "<p><em>em</em> <em>em</em> <strong>strong</strong> <strong>strong</strong> "
                "<em><strong>both</strong></em> <s>gone</s></p>\n"},
        TSample{"NestedEmphasis", "*a **b** c*", "<p><em>a <strong>b</strong> c</em></p>\n"},
        TSample{"UnderscoreInsideAWord", "snake_case_name and 2*3*4", "<p>snake_case_name and 2<em>3</em>4</p>\n"},
        TSample{"UnmatchedStaysText", "a * b ** c", "<p>a * b ** c</p>\n"},
        TSample{"CodeSpan", "use `a <b> & *c*` here", "<p>use <code>a &lt;b&gt; &amp; *c*</code> here</p>\n"},
        TSample{"FencedCode", "```cpp\nint a = 1 < 2;\n\n*no*\n```\nafter",
                "<pre><code class=\"language-cpp\">int a = 1 &lt; 2;\n\n*no*\n</code></pre>\n<p>after</p>\n"},
        TSample{"UnclosedFenceRunsToTheEnd", "~~~\ncode", "<pre><code>code\n</code></pre>\n"},
        TSample{"IndentedCode", "    code\n      more\n\ntext",
                "<pre><code>code\n  more\n</code></pre>\n<p>text</p>\n"},
        TSample{"BulletList", "- one\n- two\n* other",
                "<ul>\n<li>one</li>\n<li>two</li>\n</ul>\n<ul>\n<li>other</li>\n</ul>\n"},
        TSample{"OrderedList", "3. three\n4. four", "<ol start=\"3\">\n<li>three</li>\n<li>four</li>\n</ol>\n"},
        TSample{"NestedList", "- a\n  - b\n- c", "<ul>\n<li>a<ul>\n<li>b</li>\n</ul>\n</li>\n<li>c</li>\n</ul>\n"},
        TSample{"TaskList", "- [ ] open\n- [x] done",
                "<ul>\n<li>\xE2\x98\x90 open</li>\n<li>\xE2\x98\x91 done</li>\n</ul>\n"},
        TSample{"BlockQuote", "> quoted\nlazy\n> > inner",
                "<blockquote>\n<p>quoted\nlazy</p>\n<blockquote>\n<p>inner</p>\n</blockquote>\n</blockquote>\n"},
        TSample{"Rules", "***\n- - -\n___", "<hr />\n<hr />\n<hr />\n"},
        TSample{"Table", "| a | b | c |\n|:--|:-:|--:|\n| 1 | *2* | 3 \\| 4 |\n| x |",
                "<table>\n<thead>\n<tr><th align=\"left\">a</th><th align=\"center\">b</th><th align=\"right\">c</th>"
                "</tr>\n</thead>\n<tbody>\n<tr><td align=\"left\">1</td><td align=\"center\"><em>2</em></td>"
                "<td align=\"right\">3 | 4</td></tr>\n<tr><td align=\"left\">x</td><td align=\"center\"></td>"
                "<td align=\"right\"></td></tr>\n</tbody>\n</table>\n"},
        TSample{"NoTableWithoutMatchingColumns", "| a | b |\n|---|", "<p>| a | b |\n|---|</p>\n"},
        TSample{"Links", "[site](https://example.org \"t\") <https://a.b/c> and https://x.y/z.",
                "<p><a href=\"https://example.org\">site</a> <a href=\"https://a.b/c\">https://a.b/c</a> and "
                "<a href=\"https://x.y/z\">https://x.y/z</a>.</p>\n"},
        TSample{
            "AutoLinks", "<bob@example.org> <https://example.org> <MAILTO:a@b.c>",
            "<p><a href=\"mailto:bob@example.org\">bob@example.org</a> "
            "<a href=\"https://example.org\">https://example.org</a> <a href=\"MAILTO:a@b.c\">MAILTO:a@b.c</a></p>\n"},
        TSample{"OtherAutoLinksStayText", "<ftp://example.org> <javascript:alert(1)> <a@b> <@b.c> <a b@c.d> <x@-b.c>",
                "<p>&lt;ftp://example.org&gt; &lt;javascript:alert(1)&gt; &lt;a@b&gt; &lt;@b.c&gt; &lt;a b@c.d&gt; "
                "&lt;x@-b.c&gt;</p>\n"},
        TSample{"UnsafeLinksStayText", "[click](javascript:alert(1)) [f](file:///etc/passwd)", "<p>click) f</p>\n"},
        TSample{"ImagesAreNeverLoaded", "![a cat](https://example.org/cat.png)",
                "<p><a href=\"https://example.org/cat.png\">[a cat]</a></p>\n"},
        TSample{"RawHtmlIsText", "<script>alert('x')</script> & \"q\"",
                "<p>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;</p>\n"},
        TSample{"EscapedMarkers", "\\*not em\\* \\# \\[x\\]", "<p>*not em* # [x]</p>\n"},
        TSample{"HardBreaks", "one  \ntwo\\\nthree", "<p>one<br />two<br />three</p>\n"},
        TSample{"CrLfLines", "# T\r\n\r\ntext\r\n", "<h1>T</h1>\n<p>text</p>\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// References to the entry's own files, rendered as a lookup says; the lookup here plays every kind of page.
struct TAttachmentSample {
    const char* Name;
    std::string Markdown;
    std::string Html;
};

// picture says whether the reference was written as a picture. cat.png is an image only when asked
// as one and a download link otherwise. "shown & saved.png" gets both an image URL and an Href, so
// the image is wrapped in a link. paper.pdf gets plain text. Any other name gets a default
// TAttachmentHtml.
TAttachmentHtml PageLookup(const std::string& name, bool picture) {
    TAttachmentHtml shown;
    if (name == "cat.png" && picture) {
        shown.Kind = TAttachmentHtml::TKind::Picture;
        shown.Url = "img:" + name;
    } else if (name == "shown & saved.png") {
        shown.Kind = TAttachmentHtml::TKind::Picture;
        shown.Url = "img:1";
        shown.Href = "save:1";
    } else if (name == "cat.png" || name == "logo.svg" || name == "letter one.pdf") {
        shown.Kind = TAttachmentHtml::TKind::Link;
        shown.Url = "file:" + name;
        shown.Download = true;
    } else if (name == "paper.pdf") {
        shown.Kind = TAttachmentHtml::TKind::Text;
        shown.Text = "paper.pdf (2 KiB)";
    }
    return shown;
}

class AttachmentSamples : public testing::TestWithParam<TAttachmentSample> {};

TEST_P(AttachmentSamples, Html) {
    // 0 is the heading shift; PageLookup answers each attachment reference.
    EXPECT_EQ(MarkdownToHtml(GetParam().Markdown, 0, PageLookup), GetParam().Html) << GetParam().Markdown;
}

// Names are percent-decoded before the lookup, and alt text is escaped. A picture the lookup
// offers as a file is linked under its file name when the alt is empty. A missing picture keeps
// its alt, or its name if the alt is empty, in brackets. A path in the name, or no name, renders
// like a missing file.
INSTANTIATE_TEST_SUITE_P(
    MarkdownHtml, AttachmentSamples,
    testing::Values(
        TAttachmentSample{"Picture", "![a \"cat\" <3](attachment:cat.png)",
                          "<p><img src=\"img:cat.png\" alt=\"a &quot;cat&quot; &lt;3\" /></p>\n"},
        TAttachmentSample{"PictureThatSaves", "| ![](attachment:shown%20&%20saved.png) |\n|---|",
                          "<table>\n<thead>\n<tr><th><a href=\"save:1\"><img src=\"img:1\" alt=\"\" /></a></th></tr>\n"
                          "</thead>\n</table>\n"},
        TAttachmentSample{
            "LinkToAFile", "# [the *letter*](attachment:letter%20one.pdf)",
            "<h1><a href=\"file:letter one.pdf\" download=\"letter one.pdf\">the <em>letter</em></a></h1>\n"},
        TAttachmentSample{"PictureTheLookupOffersAsAFile", "![](attachment:logo.svg) and [cat](attachment:cat.png)",
                          "<p><a href=\"file:logo.svg\" download=\"logo.svg\">logo.svg</a> and "
                          "<a href=\"file:cat.png\" download=\"cat.png\">cat</a></p>\n"},
        TAttachmentSample{"TextOnPaper", "See [the paper](attachment:paper.pdf).", "<p>See paper.pdf (2 KiB).</p>\n"},
        TAttachmentSample{"MissingKeepsItsText",
                          "![gone](attachment:gone.png) ![](attachment:x.png) [text](attachment:y)",
                          "<p>[gone] [x.png] text</p>\n"},
        TAttachmentSample{"NoAttachmentNameStaysText", "[up](attachment:../cat.png) ![x](attachment:)",
                          "<p>up [x]</p>\n"},
        TAttachmentSample{"WebPicturesStayLinks", "![cat](https://example.org/cat.png)",
                          "<p><a href=\"https://example.org/cat.png\">[cat]</a></p>\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A renderer without a lookup shows no file: references keep their text, as before attachments existed.
TEST(MarkdownHtml, WithoutALookupAttachmentsAreText) {
    EXPECT_EQ(MarkdownToHtml("![x](attachment:cat.png) [y](attachment:cat.png)"), "<p>[x] y</p>\n");
}

// A note's headings shifted below the heading its entry has on an exported page, never past h6.
TEST(MarkdownHtml, HeadingsShiftBelowTheirEntry) {
    // Heading level is the Markdown level plus Shift, capped at 6. With shift 2, "#" becomes h3
    // and the setext "D" (level 2) becomes h4. From shift 5 on, every heading is h6.
    const struct {
        int Shift;
        std::string Html;
    } cases[] = {
        {0, "<h1>A</h1>\n<h2>B</h2>\n<h6>C</h6>\n<h2>D</h2>\n"},
        {2, "<h3>A</h3>\n<h4>B</h4>\n<h6>C</h6>\n<h4>D</h4>\n"},
        {5, "<h6>A</h6>\n<h6>B</h6>\n<h6>C</h6>\n<h6>D</h6>\n"},
        {9, "<h6>A</h6>\n<h6>B</h6>\n<h6>C</h6>\n<h6>D</h6>\n"},
    };
    for (const auto& sample : cases)
        EXPECT_EQ(MarkdownToHtml("# A\n## B\n###### C\n\nD\n---", sample.Shift), sample.Html) << sample.Shift;
}

// Texts a user can type that made simple renderers quadratic or recurse as deep as the text.
TEST(MarkdownHtml, PathologicalTextsStayLinearAndNeedNoRecursion) {
    // The texts are 200000 nested quote markers, unclosed brackets, open angle brackets, and a
    // backtick run with a shorter closer. They also include 50000 unmatched emphasis openers and
    // 20000 list items indented by 0 to 39 spaces in turn.
    const std::string texts[] = {std::string(200000, '>') + " deep",
                                 std::string(200000, '['),
                                 std::string(200000, '<') + ">",
                                 std::string(200000, '`') + " " + std::string(3, '`'),
                                 [] {
                                     std::string t;
                                     for (int i = 0; i < 50000; ++i)
                                         t += "*a ";
                                     return t;
                                 }(),
                                 [] {
                                     std::string t;
                                     for (int i = 0; i < 20000; ++i)
                                         t += std::string(static_cast<std::size_t>(i % 40), ' ') + "- x\n";
                                     return t;
                                 }()};
    for (const std::string& text : texts) {
        const auto start = std::chrono::steady_clock::now();
        const std::string html = MarkdownToHtml(text);
        // Output must be non-empty and each text gets five seconds. A failure shows the first 20
        // characters of its text.
        EXPECT_FALSE(html.empty());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << text.substr(0, 20);
    }
}

} // namespace
