/*
 * Checks how a language setting becomes a catalogue code: only the exact lowercase setting
 * "system" is replaced, by "de" when the system language is exactly "de" and by "en" otherwise,
 * while any other setting, empty included, passes through as written.
 */
#include "settings/ulanguage.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

struct TResolveCase {
    std::string setting;
    std::string systemLanguage;
    std::string expected;
};

class ResolveLanguageForTest : public testing::TestWithParam<TResolveCase> {};

TEST_P(ResolveLanguageForTest, Resolves) {
    EXPECT_EQ(ResolveLanguageFor(GetParam().setting, GetParam().systemLanguage), GetParam().expected);
}

// Case and region are not matched: "DE" and "de_DE" give "en", and "System" with a capital is
// returned unchanged.
INSTANTIATE_TEST_SUITE_P(Table, ResolveLanguageForTest,
                         testing::Values(TResolveCase{"system", "de", "de"}, TResolveCase{"system", "fr", "en"},
                                         TResolveCase{"system", "en", "en"}, TResolveCase{"system", "", "en"},
                                         TResolveCase{"system", "DE", "en"}, TResolveCase{"system", "de_DE", "en"},
                                         TResolveCase{"de", "fr", "de"}, TResolveCase{"en", "de", "en"},
                                         TResolveCase{"System", "de", "System"}, TResolveCase{"", "de", ""},
                                         TResolveCase{"fr", "de", "fr"}));

TEST(ResolveLanguage, PassesOtherSettingsOnUnchanged) {
    for (const std::string setting : {"de", "en", "System", "xx", ""})
        EXPECT_EQ(ResolveLanguage(setting), setting);
}

// Qt reads the system locale from the environment on first use; nothing in this program has asked before.
TEST(ResolveLanguage, SystemMeansGermanOnGermanSystem) {
    // qputenv changes the process environment and is not undone here, so the German locale also
    // holds for any test run after this one.
    qputenv("LC_ALL", QByteArray("de_DE.UTF-8"));
    EXPECT_EQ(ResolveLanguage("system"), "de");
}

} // namespace
