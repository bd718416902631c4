// The player's settings store: defaults that never overwrite, the typed
// accessors' conversions, the reset, and the sandbox policy answering first.

#include <gtest/gtest.h>

#include <string>

#include "player/net/SecurityFixture.h"
#include "player/storage/settings/SettingsManager.h"
#include "player/storage/shared/StorageFixture.h"

namespace coreplayer {
namespace {

// Drives the settings store through get and set, which take a security context, and through the
// typed accessors, which take only a key. Each test starts with a new store over the fixture's
// policy host, built with its debugger flag false. A null context reaches the same values as the
// typed accessors, a web context those of its own domain. policyHost must stay declared above
// settings, because members are constructed in that order and the store takes the host in its
// constructor.
class SettingsFixture : public SecurityFixture {
protected:
    StoragePolicyHost policyHost{"/nowhere"};
    SettingsManager settings{policyHost, false};
};

TEST_F(SettingsFixture, DefaultsComeWithTheFirstReadAndNeverOverwrite)
{
    EXPECT_EQ(settings.getInt("gain"), 50);
    settings.setInt("gain", 75);
    EXPECT_EQ(settings.getInt("gain"), 75);

    // early is written before anything reads it, so the defaults that arrive with its first read
    // must leave these two values alone, while the unwritten defaultklimit still gets its 100.
    SettingsManager early{policyHost, false};
    early.set(nullptr, "echosuppression", SettingValue::of(true), false);
    early.set(nullptr, "defaultcamera", SettingValue::of("front"), false);
    EXPECT_TRUE(early.getBool("echosuppression"));
    EXPECT_EQ(early.getString("defaultcamera"), "front");
    EXPECT_EQ(early.getInt("defaultklimit"), 100);

    EXPECT_EQ(settings.get(nullptr, "neverWritten").kind, SettingValue::kUndefined);
    EXPECT_EQ(settings.get(nullptr, "trustedPaths").kind, SettingValue::kObject);
    EXPECT_EQ(settings.getInt("secureCrossDomainCacheSize"), -1);
    // The debugger's keys only for a player that runs with it.
    EXPECT_EQ(settings.get(nullptr, "debuggerLocalhost").kind, SettingValue::kUndefined);
    SettingsManager debugging{policyHost, true};
    EXPECT_TRUE(debugging.getBool("debuggerLocalhost"));
    EXPECT_TRUE(debugging.getBool("debuggerDontShow"));
}

TEST_F(SettingsFixture, ResetBringsTheDefaultsBack)
{
    settings.setInt("gain", 75);
    settings.setBool("allowThirdPartyLSOAccess", false);
    settings.setValue("localSecPath", SettingValue::of("/a"));
    settings.releaseValues();
    EXPECT_EQ(settings.getInt("gain"), 50);
    EXPECT_TRUE(settings.getBool("allowThirdPartyLSOAccess"));
    EXPECT_EQ(settings.get(nullptr, "localSecPath").kind, SettingValue::kUndefined);
}

TEST_F(SettingsFixture, TypedAccessorsConvertAsScriptDoes)
{
    // 4294967297 is 2^32 + 1 and gives the integer 1: the conversion wraps instead of clamping.
    // The text " 12 " gives 12 because outer spaces are ignored, but "12px" gives 0. A string's
    // truth depends only on its not being empty.
    const struct {
        SettingValue value;
        std::string text;
        int32_t integer;
        bool truth;
    } cases[] = {
        {SettingValue::undefined(), "undefined", 0, false},
        {SettingValue::null(), "null", 0, false},
        {SettingValue::of(true), "true", 1, true},
        {SettingValue::of(2.75), "2.75", 2, true},
        {SettingValue::of(-2.75), "-2.75", -2, true},
        {SettingValue::of(4294967297.0), "4294967297", 1, true},
        {SettingValue::of(0.0), "0", 0, false},
        {SettingValue::of(" 12 "), " 12 ", 12, true},
        {SettingValue::of("12px"), "12px", 0, true},
        {SettingValue::of(""), "", 0, false},
        {SettingValue::newObject(), "[object Object]", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        settings.setValue("key", c.value);
        EXPECT_EQ(settings.getString("key"), c.text);
        EXPECT_EQ(settings.getInt("key"), c.integer);
        EXPECT_EQ(settings.getBool("key"), c.truth);
    }
}

TEST_F(SettingsFixture, DomainsKeepTheirOwnValuesAndPoliciesAnswerFirst)
{
    SecurityContext* web = table->createContext(urlOf("http://www.host.example/m.swf"), kSandboxRemote, 10, true, false);
    SecurityContext* other = table->createContext(urlOf("http://other.example/m.swf"), kSandboxRemote, 10, true, false);
    SecurityContext* application = table->createContext(urlOf("app:/Game.swf"), kSandboxApplication, 10, true, false);

    // The 1000 written for web must show neither in the other host nor under the null context.
    settings.set(web, "klimit", SettingValue::of(1000.0), true);
    EXPECT_EQ(settings.get(web, "klimit").toInt(), 1000);
    EXPECT_EQ(settings.get(other, "klimit").kind, SettingValue::kUndefined);
    EXPECT_EQ(settings.get(nullptr, "klimit").kind, SettingValue::kUndefined);

    // The application's policy fixes its answers and takes no writes.
    settings.set(application, "klimit", SettingValue::of(5.0), true);
    // The answer stays -2 after the write of 5. A key the policy does not know comes back as
    // kNull, where the store itself would say kUndefined.
    EXPECT_EQ(settings.get(application, "klimit").toInt(), -2);
    EXPECT_TRUE(settings.get(application, "always").toBool());
    EXPECT_EQ(settings.get(application, "unknown").kind, SettingValue::kNull);
    EXPECT_EQ(settings.storageLimit(web), SettingsManager::kUnlimited);
}

} // namespace
} // namespace coreplayer
