#include <gtest/gtest.h>

#include "host/defaults/UserDefaults.h"
#include "host/uikit/DeviceProfile.h"
#include "platform/ios/system/LocaleTag.h"
#include "platform/ios/system/SystemLanguages.h"

namespace vyr {
namespace {

TEST(LocaleTagTest, TagsReadIntoTheirPartsWithScriptsFilledIn)
{
    struct Case {
        const char* text;
        const char* language;
        const char* script;
        const char* region;
        const char* asText;
    };
    const Case cases[] = {
        {"en", "en", "", "", "en"},
        {"EN_us", "en", "", "US", "en-US"},
        {"pt-BR", "pt", "", "BR", "pt-BR"},
        {"zh", "zh", "Hans", "", "zh-Hans"},
        {"zh-TW", "zh", "Hant", "TW", "zh-TW"},
        {"zh-Hans-HK", "zh", "Hant", "HK", "zh-HK"},
        {"zh-hant", "zh", "Hant", "", "zh-Hant"},
        {"zh-FR", "zh", "Hans", "FR", "zh-FR"},
        {"sr", "sr", "Cyrl", "", "sr-Cyrl"},
        {"sr-Latn-RS", "sr", "Latn", "RS", "sr-Latn-RS"},
        {"iu", "iu", "Cans", "", "iu-Cans"},
        {"mn-CN", "mn", "Mong", "CN", "mn-CN"},
        {"mn-Cyrl-SG", "mn", "Cyrl", "SG", "mn-SG"},
        {"pa-PK", "pa", "Arab", "PK", "pa-PK"},
        {"pa-Guru-IN", "pa", "Guru", "IN", "pa-IN"},
        {"ha-GH", "ha", "Latn", "GH", "ha-Latn-GH"},
        {"ha-Arab-NE", "ha", "Latn", "NE", "ha-Latn-NE"},
        {"ha-Arab-NG", "ha", "Arab", "NG", "ha-Arab-NG"},
        {"es-419", "es", "", "419", "es-419"},
        {"ast", "ast", "", "", "ast"},
        {"en-", "en", "", "", "en"},
        // Texts that do not read leave every part empty.
        {"", "", "", "", ""},
        {"-en", "", "", "", ""},
        {"e", "", "", "", ""},
        {"english", "", "", "", ""},
        {"en--US", "", "", "", ""},
        {"en-US-POSIX", "", "", "", ""},
        {"en-Latn-US-x", "", "", "", ""},
        {"zh-Hant-TW-extra", "", "", "", ""},
    };
    for (const Case& c : cases) {
        const LocaleTag tag(c.text);
        EXPECT_EQ(tag.language(), c.language) << c.text;
        EXPECT_EQ(tag.script(), c.script) << c.text;
        EXPECT_EQ(tag.region(), c.region) << c.text;
        EXPECT_EQ(tag.toText("-"), c.asText) << c.text;
    }
    EXPECT_EQ(LocaleTag(nullptr).language(), "");
}

TEST(LocaleTagTest, LanguageAndScriptShowTheScriptWhereItMatters)
{
    const std::pair<const char*, const char*> cases[] = {
        {"zh-TW", "zh_Hant"}, {"zh", "zh_Hans"}, {"sr", "sr_Cyrl"}, {"fr-FR", "fr"}, {"mn-CN", "mn"}, {"de", "de"},
    };
    for (const auto& [text, folder] : cases)
        EXPECT_EQ(LocaleTag(text).languageAndScript("_"), folder) << text;
}

TEST(LocaleTagTest, ALanguageListHoldsTheTagsThatRead)
{
    host::DeviceProfile profile;
    profile.preferredLanguages = {};
    host::DeviceProfile::install(&profile);
    const std::pair<const char*, const char*> cases[] = {
        {"AppleLanguages=zh-TW\nAppleLanguages=zh\nAppleLanguages=sr\n", "zh-TW;zh-Hans;sr-Cyrl"},
        {"AppleLanguages=en_US\nAppleLanguages=!!\nAppleLanguages=fr-CA\n", "en-US;fr-CA"},
        {"AppleLanguages=!!\nAppleLanguages=english\n", "en"},
        {"", "en"},
    };
    for (const auto& [lines, list] : cases)
        EXPECT_EQ(SystemLanguages::languageListOf(host::UserDefaults(lines)), list) << lines;
    profile.preferredLanguages = {"de-AT", "it"};
    EXPECT_EQ(SystemLanguages::languageListOf(host::UserDefaults("")), "de-AT;it") << "the device's languages";
    host::DeviceProfile::install(nullptr);
}

} // namespace
} // namespace vyr
