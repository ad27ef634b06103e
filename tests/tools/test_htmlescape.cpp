/*
 * Checks EscapeHtml case by case. The five characters &, <, >, " and ' become entities, and an
 * existing entity is escaped again. Every other byte, NUL and non-ASCII included, passes through
 * unchanged.
 */
#include "tools/uhtmlescape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TEscapeCase {
    const char* Name;
    // A std::string, so the NUL case keeps its embedded zero through an explicit length of 3.
    std::string Text;
    std::string Html;
};

class HtmlEscape : public ::testing::TestWithParam<TEscapeCase> {};

TEST_P(HtmlEscape, GivesTheEntities) {
    EXPECT_EQ(EscapeHtml(GetParam().Text), GetParam().Html);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlEscape,
    ::testing::Values(TEscapeCase{"Empty", "", ""}, TEscapeCase{"Plain", "plain text", "plain text"},
                      TEscapeCase{"AllFive", "&<>\"'", "&amp;&lt;&gt;&quot;&#39;"},
                      TEscapeCase{"EntityAgain", "&amp;", "&amp;amp;"},
                      TEscapeCase{"Script", "<script>x</script>", "&lt;script&gt;x&lt;/script&gt;"},
                      TEscapeCase{"Utf8Untouched", "Gr\xC3\xBC\xC3\x9F\xC3\xA9", "Gr\xC3\xBC\xC3\x9F\xC3\xA9"},
                      TEscapeCase{"NulKept", std::string("a\0b", 3), std::string("a\0b", 3)}),
    [](const ::testing::TestParamInfo<TEscapeCase>& info) { return std::string(info.param.Name); });

} // namespace
