/*
 * Tests the notebook's XML plaintext. EscapeXmlText and DecodeReferences are checked case by case,
 * and BuildDocumentXml is compared byte for byte with what pugixml writes for an equal tree.
 * ParseDocumentXml reads both written and hand-written documents. Trees go out through
 * BuildDocumentXml and come back through ParseDocumentXml, and DumpChildren turns each side into a
 * string to compare. Documents that IsWrittenLayout accepts are read without the library's tree
 * and all others through it, so later tests append text to force the second path and require the
 * same tree or the same error from both. Refused documents must raise EDamagedDocument, never
 * ELockleafCrypto.
 */
#include "crypto/ulockleafcrypto.h"
#include "model/uattachment.h"
#include "model/udamageddocument.h"
#include "model/udocumentxml.h"
#include "model/uentrytreenode.h"
#include "modeltestsupport.h"

#include <pugixml.hpp>

#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// The document's plaintext and its escaped texts are wiped wherever they end.
static_assert(std::is_same_v<decltype(BuildDocumentXml(std::declval<const TEntryTreeNode&>())), TSecretString>);
static_assert(std::is_same_v<decltype(EscapeXmlText(std::string())), TSecretString>);

// One case per test, and Name becomes the test's name through the suite's lambda. The escape table
// reads Text as input and Escaped as the expected output; the decode table reads them the other
// way round.
struct TEscapeCase {
    const char* Name;
    std::string Text;
    std::string Escaped;
};

class EscapeCases : public ::testing::TestWithParam<TEscapeCase> {};

TEST_P(EscapeCases, Escaped) {
    // EscapeXmlText gives a TSecretString, so Text() takes out the bytes to compare.
    EXPECT_EQ(EscapeXmlText(GetParam().Text).Text(), GetParam().Escaped);
}

// The cases set the escaping rules. Only &, < and > are escaped, so "]]>" needs nothing more and
// quotes stay, as the result is used only as element text. Each line break ends up as CR LF: a
// lone CR or a lone LF becomes CR LF, and a pair stays. So "\r\r\n" becomes CR LF for the lone CR,
// then the pair, giving "\r\n\r\n". Tab, NUL and the other bytes below 0x20 become hex references
// without leading zeros and with upper-case digits, as in &#x1F;. Bytes above 0x7F pass unchanged.
INSTANTIATE_TEST_SUITE_P(
    DocumentXml, EscapeCases,
    ::testing::Values(TEscapeCase{"Markup", "a&b<c>d", "a&amp;b&lt;c&gt;d"}, TEscapeCase{"CdataEnd", "]]>", "]]&gt;"},
                      TEscapeCase{"QuotesStay", "\"'", "\"'"}, TEscapeCase{"CrLfStays", "a\r\nb", "a\r\nb"},
                      TEscapeCase{"LoneCr", "a\rb", "a\r\nb"}, TEscapeCase{"LoneLf", "a\nb", "a\r\nb"},
                      TEscapeCase{"CrThenCrLf", "\r\r\n", "\r\n\r\n"}, TEscapeCase{"Tab", "\t", "&#x9;"},
                      TEscapeCase{"LowControls", "\x01\x1F", "&#x1;&#x1F;"},
                      TEscapeCase{"Nul", std::string(1, '\0'), "&#x0;"},
                      TEscapeCase{"NonAsciiStays", "\xC3\xBC\xF0\x9F\x98\x80", "\xC3\xBC\xF0\x9F\x98\x80"}),
    [](const auto& info) { return std::string(info.param.Name); });

class DecodeCases : public ::testing::TestWithParam<TEscapeCase> {};

TEST_P(DecodeCases, Decoded) {
    // Here Escaped is the input and Text the expected result.
    EXPECT_EQ(DecodeReferences(GetParam().Escaped), GetParam().Text);
}

// The predefined five entities are decoded, as are hex references with digits of either case and
// decimal references. Code points above 0x7F come out as UTF-8, so decimal 252 gives two bytes and
// hex 1F600 gives four. Any reference that is unknown, empty, malformed, written with an
// upper-case X, above 0x10FFFF, in the surrogate range or lacking its semicolon is left exactly as
// written rather than refused.
INSTANTIATE_TEST_SUITE_P(DocumentXml, DecodeCases,
                         ::testing::Values(TEscapeCase{"Predefined", "&<>\"'", "&amp;&lt;&gt;&quot;&apos;"},
                                           TEscapeCase{"HexAndDecimal", "\t\x1F\xC3\xBC\xF0\x9F\x98\x80",
                                                       "&#x9;&#x1f;&#252;&#x1F600;"},
                                           TEscapeCase{"Nul", std::string("a\0b", 3), "a&#x0;b"},
                                           TEscapeCase{"UnknownStays", "&nbsp; & &; &#; &#x; &#xZZ; &#X41;",
                                                       "&nbsp; & &; &#; &#x; &#xZZ; &#X41;"},
                                           TEscapeCase{"OutOfRangeStays", "&#x110000;&#xD800;", "&#x110000;&#xD800;"},
                                           TEscapeCase{"NoSemicolon", "&amp", "&amp"},
                                           TEscapeCase{"Plain", "no references", "no references"}),
                         [](const auto& info) { return std::string(info.param.Name); });

using DocumentXml = TCatalogueTest;

// The written layout starts with the declaration. It has an xml element holding fileinfo first and
// then entries, and one top entry that stands for the root and carries its title.
TEST_F(DocumentXml, WrittenLayout) {
    TEntryTreeNode root("stored root");
    // The root holds its children through owning pointers (Children.back().get() is used below),
    // so nothing here is deleted.
    auto* child = new TEntryTreeNode("Child");
    child->Content = "text";
    root.AddChild(child);
    const TSecretString built = BuildDocumentXml(root);
    const std::string& xml = built.Text();
    // rfind from position 0 can only match at 0, so this checks that the text starts with the
    // declaration.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << xml;

    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(xml.c_str()));
    const pugi::xml_node top = document.document_element();
    EXPECT_STREQ(top.name(), "xml");
    EXPECT_STREQ(top.first_child().name(), "fileinfo");
    const pugi::xml_node appname = top.child("fileinfo").child("appname");
    EXPECT_STREQ(appname.attribute("version").value(), "1");
    EXPECT_STREQ(appname.text().get(), "KV-Lockleaf");
    const pugi::xml_node entries = top.child("entries");
    EXPECT_EQ(entries.previous_sibling(), top.child("fileinfo"));
    const pugi::xml_node rootEntry = entries.child("entry");
    EXPECT_EQ(rootEntry.next_sibling("entry"), pugi::xml_node());
    EXPECT_STREQ(rootEntry.child_value("title"), "stored root");
    EXPECT_STREQ(rootEntry.child("content").attribute("type").value(), "text");
    // The root's content is empty and so has no text child; pugixml gives "" for the value of the
    // null node returned.
    EXPECT_STREQ(rootEntry.child("content").first_child().value(), "");
    const pugi::xml_node childEntry = rootEntry.child("entry");
    EXPECT_STREQ(childEntry.first_child().name(), "title");
    EXPECT_STREQ(childEntry.child_value("title"), "Child");
    EXPECT_STREQ(childEntry.child_value("content"), "text");
}

// Escapes with the function under test, and the save below uses format_no_escapes. The library's
// output therefore holds exactly EscapeXmlText's text, and the comparison checks the layout around
// the texts, not a second escaping.
void AppendEntryElementText(pugi::xml_node element, const std::string& text) {
    element.append_child(pugi::node_pcdata).set_value(EscapeXmlText(text).Text().c_str());
}

// Title comes before content, and content carries type="text". The element is returned so that
// children can be appended after both.
pugi::xml_node AppendEntryElement(pugi::xml_node parent, const TEntryTreeNode& entry) {
    pugi::xml_node element = parent.append_child("entry");
    AppendEntryElementText(element.append_child("title"), entry.Title);
    pugi::xml_node content = element.append_child("content");
    content.append_attribute("type") = "text";
    AppendEntryElementText(content, entry.Content);
    return element;
}

// Appends the entry element of entry and its subtree to parent, as the library builds a tree.
void BuildEntryElement(pugi::xml_node parent, const TEntryTreeNode& entry) {
    // open is a stack of entry elements, with open[0] for entry itself. resize(depth) keeps
    // open[0..depth-1], so the back is the element one level up. That is the child's parent when
    // depth counts from 1 below entry and children are visited right after their parent. For
    // example, a child at depth 2 appends under open[1], and its next sibling at depth 1 first
    // cuts open back to the root element.
    std::vector<pugi::xml_node> open{AppendEntryElement(parent, entry)};
    ForEachDescendant(entry, [&open](const TEntryTreeNode& child, int depth) {
        open.resize(static_cast<std::size_t>(depth));
        open.push_back(AppendEntryElement(open.back(), child));
    });
}

// The document as the XML library writes the tree of BuildEntryElement: the layout BuildDocumentXml must match.
std::string SerialisedByTheLibrary(const TEntryTreeNode& root) {
    // The declaration is an explicit node, so it is written as the document's first line, as
    // BuildDocumentXml must also write it.
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node xml = document.append_child("xml");
    pugi::xml_node appname = xml.append_child("fileinfo").append_child("appname");
    appname.append_attribute("version") = "1";
    appname.append_child(pugi::node_pcdata).set_value("KV-Lockleaf");
    BuildEntryElement(xml.append_child("entries"), root);
    std::ostringstream out;
    // Indenting with a tab under format_indent is the whitespace BuildDocumentXml must reproduce.
    // format_no_escapes keeps the already escaped texts as they are.
    document.save(out, "\t", pugi::format_indent | pugi::format_no_escapes, pugi::encoding_utf8);
    return out.str();
}

// Every ASCII byte and a character of each UTF-8 length: anything else is not text and is never written.
std::string EveryByte() {
    // The loop includes NUL, so the string is grown with += instead of being built from a C
    // string, which would stop at the first zero.
    std::string text;
    for (int c = 0; c < 128; ++c)
        text += static_cast<char>(c);
    return text + "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80";
}

TEST_F(DocumentXml, WrittenExactlyAsTheLibrarySerialisesTheTree) {
    // Each of the twelve texts is used once as a title and once as content. Entry i gets texts[(i
    // + 5) % 12] as content, so entry 7 gets texts[0], the empty string. Entries 0, 3, 6 and 9
    // each become the parent of those after them, so the tree grows four levels deep with siblings
    // at each level.
    TEntryTreeNode root("stored root & <more>");
    const std::string texts[] = {
        "",          " ", "a\r\nb\rc\nd\r\r\n\n",      "\t\t", "]]>", "&amp;", "\r\n", "\r", "\n",
        EveryByte(), "x", std::string(5000, 'y') + "<"};
    TEntryTreeNode* parent = &root;
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        auto* entry = new TEntryTreeNode(texts[i]);
        entry->Content = texts[(i + 5) % std::size(texts)];
        parent->AddChild(entry);
        if (i % 3 == 0)
            parent = entry;
    }
    EXPECT_EQ(BuildDocumentXml(root).Text(), SerialisedByTheLibrary(root));
    // A lone root with an empty title writes an entries element holding just the root entry.
    EXPECT_EQ(BuildDocumentXml(TEntryTreeNode("")).Text(), SerialisedByTheLibrary(TEntryTreeNode("")));
}

// Control characters grow sixfold when escaped, past any room set aside for the document beforehand.
TEST_F(DocumentXml, TextThatGrowsManyTimesOverWhenEscaped) {
    // Each of these bytes turns into a character reference several bytes long, so the escaped
    // texts are far longer than the 200003 bytes put in.
    TEntryTreeNode root("r");
    auto* entry = new TEntryTreeNode(std::string(100000, '\x01'));
    entry->Content = std::string(100000, '\t') + "end";
    root.AddChild(entry);
    EXPECT_EQ(BuildDocumentXml(root).Text(), SerialisedByTheLibrary(root));
    // Reading back must decode every reference into the original bytes and keep "end" after them.
    const std::unique_ptr<TEntryTreeNode> back = ParseDocumentXml(BuildDocumentXml(root).Text(), "Root");
    EXPECT_EQ(DumpChildren(*back), DumpChildren(root));
}

// Every title and text goes out and comes back; line breaks come back as LF, all else exactly.
struct TRoundTripCase {
    // Back is what the reader returns. It differs from Text only where Text holds CR, since every
    // line break comes back as LF.
    const char* Name;
    std::string Text;
    std::string Back;
};

// CR and LF are left out because the reader turns them into LF and they would not come back
// unchanged.
std::string AllControls() {
    std::string text;
    for (char c = 1; c < 0x20; ++c)
        if (c != '\r' && c != '\n')
            text += c;
    return text;
}

// This table also feeds EveryKindOfEntry, and the first case's Back is checked again against the
// direct reader.
const TRoundTripCase kRoundTrips[] = {
    {"Markup", "a < b && c > d ]]> \"q\" 'a'", "a < b && c > d ]]> \"q\" 'a'"},
    {"CrLf", "one\r\ntwo\r\n", "one\ntwo\n"},
    {"LoneCr", "one\rtwo", "one\ntwo"},
    {"Lf", "one\ntwo", "one\ntwo"},
    {"Tab", "\tindented\t", "\tindented\t"},
    {"EveryOtherControl", AllControls(), AllControls()},
    {"ControlsBetweenLineBreaks", "\r\n\x01\r\n\x1F", "\n\x01\n\x1F"},
    {"Umlauts",
     "\xC3\x84rger \xC3\xBC"
     "ber Stra\xC3\x9F"
     "en",
     "\xC3\x84rger \xC3\xBC"
     "ber Stra\xC3\x9F"
     "en"},
    {"Emoji", "\xF0\x9F\x98\x80 \xF0\x9F\x8D\x95", "\xF0\x9F\x98\x80 \xF0\x9F\x8D\x95"},
    {"Empty", "", ""},
    {"LeadingBlanksAndBlankLines", "  \n\n  text  \n", "  \n\n  text  \n"},
    {"OnlyWhiteSpace", "   ", "   "},
    {"OnlyLineBreaks", "\r\n\r\n", "\n\n"},
    {"EntitiesLiterally", "&amp; &#x41; &lt;", "&amp; &#x41; &lt;"},
    {"Nul", std::string("a\0b", 3), std::string("a\0b", 3)},
};

class RoundTripCases : public TCatalogueTest, public ::testing::WithParamInterface<TRoundTripCase> {};

TEST_P(RoundTripCases, TitleAndText) {
    const TRoundTripCase& c = GetParam();
    // The tree is r > entry (title and content both Text) > child (title Text, no content). The
    // expected dump writes each entry as "[" title "|" content, then its children, then "]".
    TEntryTreeNode root("r");
    auto* entry = new TEntryTreeNode(c.Text);
    entry->Content = c.Text;
    root.AddChild(entry);
    entry->AddChild(new TEntryTreeNode(c.Text));
    const std::unique_ptr<TEntryTreeNode> back = ParseDocumentXml(BuildDocumentXml(root).Text(), "Root");
    EXPECT_EQ(DumpChildren(*back), "[" + c.Back + "|" + c.Back + "[" + c.Back + "|]]");
}

// The file holds no root title: the root takes the one the caller reads it with, in the caller's language.
TEST_F(DocumentXml, TheRootTakesTheTitleItIsReadWith) {
    // The written root title "written" never comes back. Even the empty title in the loop is taken
    // just as given.
    TEntryTreeNode root("written");
    root.AddChild(new TEntryTreeNode("entry"));
    for (const std::string title : {"Root", "Wurzel", ""})
        EXPECT_EQ(ParseDocumentXml(BuildDocumentXml(root).Text(), title)->Title, title);
}

INSTANTIATE_TEST_SUITE_P(DocumentXml, RoundTripCases, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.Name); });

// Hand-written plaintexts: what the reader makes of documents it did not write itself.
struct TReadCase {
    const char* Name;
    std::string Xml;
    std::string Tree;
};

class ReadCases : public TCatalogueTest, public ::testing::WithParamInterface<TReadCase> {};

// Whatever the stored root entry held, the root comes back with empty content and no parent.
TEST_P(ReadCases, Tree) {
    const std::unique_ptr<TEntryTreeNode> root = ParseDocumentXml(GetParam().Xml, "Root");
    EXPECT_EQ(root->Title, Translate("tree.rootnode"));
    EXPECT_EQ(root->Content, "");
    EXPECT_EQ(root->Parent, nullptr);
    EXPECT_EQ(DumpChildren(*root), GetParam().Tree);
}

// The first entry in document order stands for the root, even inside fileinfo, and its own title
// and content are dropped. Elements other than entry hide their subtrees, and content type is
// ignored. A missing title is taken from the first title in the descendants. A title's value is
// its first child node, so a comment or a split keeps only that part. Line breaks become LF in
// text, comments and CDATA, but not in processing instructions. References decode after that, so
// &#xD; stays CR. In "&#xD;\r\n&lt;\r&#xA;", CR, LF, <, LF and LF come out.
INSTANTIATE_TEST_SUITE_P(
    DocumentXml, ReadCases,
    ::testing::Values(
        TReadCase{"StoredRootTitleAndTextIgnored",
                  "<xml><entries><entry><title>Old root</title><content>x</content>"
                  "<entry><title>A</title><content>a</content></entry></entry></entries></xml>",
                  "[A|a]"},
        TReadCase{"OnlyTheFirstEntryInsideEntries",
                  "<xml><entries><entry><title>R</title><entry><title>A</title></entry></entry>"
                  "<entry><title>R2</title><entry><title>B</title></entry></entry></entries></xml>",
                  "[A|]"},
        TReadCase{"FirstEntryInDocumentOrderAnywhere",
                  "<xml><fileinfo><entry><entry><title>F</title></entry></entry></fileinfo>"
                  "<entries><entry><entry><title>A</title></entry></entry></entries></xml>",
                  "[F|]"},
        TReadCase{"EntryWithoutTitleTakesADescendantsTitle",
                  "<xml><entries><entry><entry><content>c</content><entry><title>Deep</title>"
                  "</entry></entry></entry></entries></xml>",
                  "[Deep|c[Deep|]]"},
        TReadCase{"NoTitleAndNoContentAnywhere", "<xml><entries><entry><entry/></entry></entries></xml>", "[|]"},
        TReadCase{"CommentSplittingATitleKeepsTheFirstPart",
                  "<xml><entries><entry><entry><title>Fir<!-- note -->st</title></entry></entry></entries></xml>",
                  "[Fir|]"},
        TReadCase{"FirstChildNodeMayBeAComment",
                  "<xml><entries><entry><entry><title><!--c-->T</title></entry></entry></entries></xml>", "[c|]"},
        TReadCase{"CdataText",
                  "<xml><entries><entry><entry><title>T</title><content><![CDATA[a<b&c]]></content>"
                  "</entry></entry></entries></xml>",
                  "[T|a<b&c]"},
        TReadCase{"MissingFileinfoAndOtherDocumentElement",
                  "<doc><entries><entry><entry><title>A</title></entry></entry></entries></doc>", "[A|]"},
        TReadCase{"EntriesWithoutEntry", "<xml><fileinfo/><entries/></xml>", ""},
        TReadCase{"UnknownElementsAndTypesIgnored",
                  "<xml><entries><entry><extra><entry><title>Hidden</title></entry></extra>"
                  "<entry><title>A</title><content type=\"html\">a</content><?pi x?><!-- c --></entry>"
                  "<entry><title>B</title><content>b</content></entry></entry></entries></xml>",
                  "[A|a][B|b]"},
        TReadCase{"WhiteSpaceBetweenElementsMeansNothing",
                  "<?xml version=\"1.0\"?>\n<xml>\n  <entries>\n    <entry>\n      <entry>\n"
                  "        <title>A</title>\n        <content type=\"text\">a</content>\n"
                  "      </entry>\n    </entry>\n  </entries>\n</xml>\n",
                  "[A|a]"},
        TReadCase{"LineBreaksOfEveryKindBecomeLf",
                  "<xml><entries><entry><entry><title>a\r\nb\rc\r\r\nd\r</title><content>\r\n</content>"
                  "</entry></entry></entries></xml>",
                  "[a\nb\nc\n\nd\n|\n]"},
        TReadCase{"LineBreaksInCommentAndCdata",
                  "<xml><entries><entry><entry><title><!--c\r\nd\re--></title>"
                  "<content><![CDATA[x\r\ny\rz&amp;]]></content></entry></entry></entries></xml>",
                  "[c\nd\ne|x\ny\nz&amp;]"},
        TReadCase{"ProcessingInstructionAsIs",
                  "<xml><entries><entry><entry><title><?pi a\r\nb\rc?></title></entry></entry></entries></xml>",
                  "[a\r\nb\rc|]"},
        TReadCase{"ReferencesAroundLineBreaks",
                  "<xml><entries><entry><entry><title>&#xD;\r\n&lt;\r&#xA;</title></entry></entry>"
                  "</entries></xml>",
                  "[\r\n<\n\n|]"},
        TReadCase{"ReferencesDecoded",
                  "<xml><entries><entry><entry><title>&#x1;&#9;&#x1f;&quot;&apos;&#xFC;</title>"
                  "</entry></entry></entries></xml>",
                  "[\x01\t\x1F\"'\xC3\xBC|]"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DocumentXml, DeepAndWideTreeKeepsItsShape) {
    TEntryTreeNode root("r");
    std::function<void(TEntryTreeNode*, const std::string&, int)> grow = [&](TEntryTreeNode* parent,
                                                                             const std::string& name, int depth) {
        for (int i = 0; i < 3; ++i) {
            auto* child = new TEntryTreeNode(name + std::to_string(i));
            child->Content = "text of " + child->Title;
            parent->AddChild(child);
            if (depth < 4)
                grow(child, child->Title + ".", depth + 1);
        }
    };
    grow(&root, "n", 1);
    const std::unique_ptr<TEntryTreeNode> back = ParseDocumentXml(BuildDocumentXml(root).Text(), "Root");
    EXPECT_EQ(DumpChildren(*back), DumpChildren(root));
    EXPECT_EQ(back->GetChild(2)->GetChild(1)->GetChild(0)->GetChild(2)->Title, "n2.1.0.2");
}

TEST_F(DocumentXml, NotXmlIsAnError) {
    // EXPECT_THROW accepts std::runtime_error or any type derived from it.
    for (const std::string text : {"", "plain words", "<xml><entries>", "<xml></lmx>", "\xEF\xBB\xBF"})
        EXPECT_THROW((void)ParseDocumentXml(text, "Root"), std::runtime_error) << text;
}

struct TDamagedCase {
    const char* Name;
    std::string Xml;
};

class DamagedDocumentCases : public testing::TestWithParam<TDamagedCase> {};

// The password was right, so the engine's own data was whole: what the tree reader refuses is a damaged document,
// which asking for another password cannot mend, so it is no engine error.
TEST_P(DamagedDocumentCases, RaiseEDamagedDocument) {
    // Success and ELockleafCrypto both fail the test, while EDamagedDocument passes. If an
    // EDamagedDocument were also an ELockleafCrypto, the first handler would take it and fail the
    // test. Any other exception leaves the test and gtest reports it.
    try {
        (void)ParseDocumentXml(GetParam().Xml, "Root");
        ADD_FAILURE() << "no error";
    } catch (const ELockleafCrypto& e) {
        ADD_FAILURE() << "an engine error: " << e.what();
    } catch (const EDamagedDocument&) {
    }
}

INSTANTIATE_TEST_SUITE_P(
    DocumentXml, DamagedDocumentCases,
    testing::Values(TDamagedCase{"Empty", ""}, TDamagedCase{"PlainWords", "plain words"},
                    TDamagedCase{"Truncated", "<xml><entries><entry><title>a</title>"},
                    TDamagedCase{"MismatchedTag", "<xml></lmx>"}, TDamagedCase{"TwoDocumentElements", "<xml/><xml/>"},
                    TDamagedCase{"TextOutside", "<xml/>stray"},
                    TDamagedCase{"UndefinedReference",
                                 "<xml><entries><entry><title>&nope;</title></entry></entries></xml>"},
                    TDamagedCase{"NotUtf8", "<xml><entries><entry><title>\xC3(</title></entry></entries></xml>"},
                    TDamagedCase{"TooDeep",
                                 [] {
                                     // The outermost entry stands for the root, so one more than the limit.
                                     std::string xml = "<xml><entries>";
                                     // Both loops run kMaxEntryDepth + 2 times. Without the
                                     // outermost entry, that leaves kMaxEntryDepth + 1 levels
                                     // below the root.
                                     for (int i = 0; i <= kMaxEntryDepth + 1; ++i)
                                         xml += "<entry>";
                                     for (int i = 0; i <= kMaxEntryDepth + 1; ++i)
                                         xml += "</entry>";
                                     return xml + "</entries></xml>";
                                 }()}),
    [](const testing::TestParamInfo<TDamagedCase>& info) { return std::string(info.param.Name); });

// A tree with every kind of text the writer escapes, attachments with markup in their names, and words.
std::unique_ptr<TEntryTreeNode> EveryKindOfEntry() {
    // Cases alternate between the root and the entry made just before. When parent is the root,
    // the new entry becomes the next parent; otherwise parent goes back to the root. Each entry
    // gets the case's text as its title and text plus "|" plus name as its content, and a child
    // titled with the name.
    auto root = std::make_unique<TEntryTreeNode>("r");
    TEntryTreeNode* parent = root.get();
    for (const TRoundTripCase& c : kRoundTrips) {
        TEntryTreeNode* entry = parent->AddNewChild(c.Text, c.Text + "|" + c.Name);
        entry->AddNewChild(c.Name, c.Text);
        parent = parent == root.get() ? entry : root.get();
    }
    TEntryTreeNode* files = root->AddNewChild("files");
    files->Attachments.push_back(
        MakeAttachment("a&b \"c\" <d>.txt", TSecretString(std::string_view("bytes\r\n\0", 8)), "text/plain"));
    // The second attachment is empty and is given no media type.
    files->Attachments.push_back(MakeAttachment("empty.bin", TSecretString("")));
    root->Words = std::make_unique<TNotebookWords>();
    for (const char* word : {"Stra\xC3\x9F"
                             "e",
                             "a&b", "<w>"})
        root->Words->Add(word);
    return root;
}

std::string DumpWords(const TEntryTreeNode& root) {
    std::string out;
    // The null check sits in the loop condition, so a root without words gives the empty string.
    for (std::size_t i = 0; root.Words != nullptr && i < root.Words->Size(); ++i)
        out += std::string(root.Words->At(i)) + ';';
    return out;
}

// The message of EDamagedDocument, or "no error" when the text is read. Any other exception
// propagates to the test.
std::string ErrorOf(const std::string& xml) {
    try {
        (void)ParseDocumentXml(xml, "Root");
    } catch (const EDamagedDocument& e) {
        return e.what();
    }
    return "no error";
}

// A written document is read without the library's tree; a comment after it sends it through the library, which
// must make the same tree of it.
TEST_F(DocumentXml, WrittenLayoutReadsAsTheLibraryReadsIt) {
    const std::unique_ptr<TEntryTreeNode> root = EveryKindOfEntry();
    const std::string xml = BuildDocumentXml(*root).Text();
    // Text after the document makes IsWrittenLayout refuse it, so the same document is read a
    // second time through the library.
    const std::string other = xml + "<!-- not written here -->\n";
    ASSERT_TRUE(IsWrittenLayout(xml));
    ASSERT_FALSE(IsWrittenLayout(other));
    const std::unique_ptr<TEntryTreeNode> direct = ParseDocumentXml(xml, "Root");
    const std::unique_ptr<TEntryTreeNode> library = ParseDocumentXml(other, "Root");
    EXPECT_EQ(DumpChildren(*direct), DumpChildren(*library));
    // The first case holds no line break, so its Back equals its Text.
    EXPECT_EQ(direct->GetChild(0)->Content, kRoundTrips[0].Back + "|" + kRoundTrips[0].Name);
    EXPECT_EQ(direct->ChildCount(), root->ChildCount());
    EXPECT_EQ(DumpWords(*direct), DumpWords(*library));
    EXPECT_EQ(DumpWords(*direct), DumpWords(*root));
    const TEntryTreeNode* files = direct->Children.back().get();
    ASSERT_EQ(files->Attachments.size(), 2u);
    EXPECT_EQ(files->Attachments[0].MediaType, "text/plain");
    // The body comes back byte for byte, CR LF and NUL included; line breaks are normalised only
    // in titles and texts.
    EXPECT_EQ(files->Attachments[0].View(), std::string_view("bytes\r\n\0", 8));
}

// Whatever the writer would not have written goes through the library: a layout read differently by the two
// readers cannot slip through the direct one.
TEST_F(DocumentXml, WhatTheWriterWouldNotWriteIsLeftToTheLibrary) {
    TEntryTreeNode root("r");
    root.AddNewChild("T", "text");
    const std::string xml = BuildDocumentXml(root).Text();
    // Replaces only the first match. A missing "from" would make find return npos and replace
    // throw std::out_of_range.
    const auto replaced = [&xml](const std::string& from, const std::string& to) {
        std::string changed = xml;
        changed.replace(changed.find(from), from.size(), to);
        return changed;
    };
    // Each change adds something the writer never writes: a comment, CDATA, blanks and a
    // processing instruction, a space in a tag, another type, a NUL, an undefined reference, text
    // after the end, leading bytes, or a document cut three bytes short.
    for (const std::string& changed :
         {replaced("text</content>", "te<!--c-->xt</content>"), replaced("text<", "<![CDATA[text]]><"),
          replaced(">T<", "> T<?pi?><"), replaced("<entry>", "<entry >"), replaced("type=\"text\"", "type=\"html\""),
          replaced("text<", std::string("te\0xt<", 6)), replaced("text<", "t&nope;<"), replaced("</xml>", "</xml>x"),
          replaced("<?xml", "\xEF\xBB\xBF<?xml"), xml.substr(0, xml.size() - 3)})
        EXPECT_FALSE(IsWrittenLayout(changed)) << changed;
    // Such documents are refused by the library path, with its message.
    EXPECT_EQ(ErrorOf(replaced("text<", "t&nope;<")), "XML error: undefined or malformed reference");
    EXPECT_NE(ErrorOf(xml.substr(0, xml.size() - 3)), "no error");
    // The library path keeps only the text before the comment, as the hand-written title cases do.
    EXPECT_EQ(DumpChildren(*ParseDocumentXml(replaced("text</content>", "te<!--c-->xt</content>"), "Root")), "[T|te]");
}

// The checks made while the entries are built come in the same order either way.
TEST_F(DocumentXml, WrittenLayoutRefusesWhatTheLibrarysWayRefuses) {
    TEntryTreeNode root("r");
    TEntryTreeNode* deep = &root;
    // The chain reaches kMaxEntryDepth + 1 levels below the root. The writer still writes it,
    // which is why IsWrittenLayout accepts the result.
    for (int depth = 1; depth <= kMaxEntryDepth + 1; ++depth)
        deep = deep->AddNewChild("d");
    TEntryTreeNode* files = root.AddNewChild("files");
    files->Attachments.push_back(MakeAttachment("a.txt", TSecretString("abc")));
    std::string xml = BuildDocumentXml(root).Text();
    ASSERT_TRUE(IsWrittenLayout(xml));
    // The appended comment moves the same document to the library path. Equal messages mean that
    // the depth check and the later attachment check run in the same order on both paths.
    EXPECT_EQ(ErrorOf(xml), ErrorOf(xml + "<!---->"));
    EXPECT_NE(ErrorOf(xml).find("deeper than"), std::string::npos);

    // chain takes the removed entry, so it is freed at the end of the test.
    const std::unique_ptr<TEntryTreeNode> chain(root.GetChild(0));
    root.RemoveChild(chain.get());
    xml = BuildDocumentXml(root).Text();
    const std::size_t body = xml.find("YWJj"); // "abc"
    ASSERT_NE(body, std::string::npos);
    // Changing one character of the encoded body leaves the layout intact but makes the bytes
    // differ from what the document records for them. The reader's message then names SHA-256 on
    // both paths.
    xml.replace(body, 4, "YWJk");
    ASSERT_TRUE(IsWrittenLayout(xml));
    EXPECT_EQ(ErrorOf(xml), ErrorOf(xml + "<!---->"));
    EXPECT_NE(ErrorOf(xml).find("SHA-256"), std::string::npos);
}

} // namespace
