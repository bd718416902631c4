/*
 * Checks how textual key and value pairs turn into the core's initial settings.
 * VmCoreInitialSettings starts with defaults, and apply parses one pair into its field, answering
 * whether the key is one it knows, not whether the value was good. Verbose words can also be
 * parsed alone through VmCore::parseVerboseFlags, which hands back an unrecognised word as well as
 * the flags.
 */
#include <gtest/gtest.h>

#include <string>

#include "vm/core/VmCore.h"
#include "vm/core/VmCoreInitialSettings.h"

namespace razuvez {
namespace {

TEST(VmCoreSettingsTest, DefaultsAreThoseOfAnUnconfiguredPlayer)
{
    const VmCoreInitialSettings settings;
    EXPECT_EQ(settings.verboseFlags, 0u);
    EXPECT_EQ(settings.traceLevel, 0);
    EXPECT_FALSE(settings.allocationTracking);
    EXPECT_EQ(settings.cacheSizes.bindings, 32);
    EXPECT_EQ(settings.cacheSizes.metadata, 1);
    EXPECT_EQ(settings.cacheSizes.methods, 32);
    EXPECT_EQ(settings.runMode, 2);
}

struct VerboseCase {
    const char* value;
    uint32_t flags;
};

TEST(VmCoreSettingsTest, VerboseSettingSetsTheVerboseBits)
{
    // Leading blanks and equals signs are skipped, so " == yes" counts as yes, but case matters
    // and "Yes" sets nothing. Listed words are combined with or. The memory words are known yet
    // set no verbose bit.
    const VerboseCase cases[] = {
        {"yes", 0xFFFFFFFF},          {"true", 0xFFFFFFFF},
        {"1", 0xFFFFFFFF},            {" == yes", 0xFFFFFFFF},
        {"Yes", 0},                   {"parse,verify", 0x60000000},
        {"builtins", 0x80000000},     {"interp", 0x10000000},
        {"traits,execpolicy", 0x06000000}, {"memstats,occupancy,sweep", 0},
        {"bogus", 0},                 {"", 0},
    };
    for (const VerboseCase& c : cases) {
        VmCoreInitialSettings settings;
        ASSERT_TRUE(settings.apply("AS3Verbose", c.value));
        EXPECT_EQ(settings.verboseFlags, c.flags) << '"' << c.value << '"';
    }
}

TEST(VmCoreSettingsTest, VerboseWordsMatchByTheirLeadingLetters)
{
    // A comma and a newline both separate words. "parser" matches because it begins with "parse";
    // the letters after the name are ignored.
    const VmCore::VerboseWords words = VmCore::parseVerboseFlags("parser,verifying\nbuiltinsX");
    EXPECT_EQ(words.flags, VmCore::kVerboseParse | VmCore::kVerboseVerify | VmCore::kVerboseBuiltins);
    EXPECT_TRUE(words.unrecognised.empty());
    EXPECT_EQ(VmCore::parseVerboseFlags("pars").flags, 0u) << "a word shorter than the name matches nothing";
}

TEST(VmCoreSettingsTest, UnrecognisedVerboseWordIsHandedBackLastOneWinning)
{
    // There is room for one unrecognised word, so "second" replaces "first", and "parse" between
    // them still takes effect.
    const VmCore::VerboseWords words = VmCore::parseVerboseFlags("first,parse,second");
    EXPECT_EQ(words.flags, VmCore::kVerboseParse);
    EXPECT_EQ(words.unrecognised, "second");
}

TEST(VmCoreSettingsTest, MemoryWordsSwitchOnTheMemoryReports)
{
    VmCoreInitialSettings settings;
    settings.apply("AS3Verbose", "memstats,occupancy");
    EXPECT_TRUE(settings.memoryStatistics);
    EXPECT_TRUE(settings.heapOccupancy);
    EXPECT_EQ(settings.verboseFlags, 0u);
}

struct NumberCase {
    const char* key;
    const char* value;
    int32_t traceLevel;
    uint16_t bindings;
    uint16_t metadata;
    uint16_t methods;
    int32_t runMode;
};

TEST(VmCoreSettingsTest, NumericSettingsSetTheirFieldAndIgnoreBadValues)
{
    // Columns that the key does not touch repeat the defaults. 70000 exceeds the 16-bit maximum of
    // 65535 and is refused; a plain narrowing would have stored 4464. AS3JIT differs from the
    // other keys: "0", "1" and "2" map to run modes 2, 0 and 1, and a value outside these gives 0
    // instead of leaving the default 2.
    const NumberCase cases[] = {
        {"AS3Trace", "3", 3, 32, 1, 32, 2},
        {"AS3Trace", "=x", 0, 32, 1, 32, 2},
        {"CacheSizeBindings", "= 64", 0, 64, 1, 32, 2},
        {"CacheSizeMetadata", "0", 0, 32, 0, 32, 2},
        {"CacheSizeMethods", "100", 0, 32, 1, 100, 2},
        {"CacheSizeMethods", "70000", 0, 32, 1, 32, 2},
        {"CacheSizeBindings", "-1", 0, 32, 1, 32, 2},
        {"AS3JIT", "0", 0, 32, 1, 32, 2},
        {"AS3JIT", "1", 0, 32, 1, 32, 0},
        {"AS3JIT", "2", 0, 32, 1, 32, 1},
        {"AS3JIT", "7", 0, 32, 1, 32, 0},
        {"AS3JIT", "fast", 0, 32, 1, 32, 0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        // A fresh object for each row keeps one row's value out of the next row's defaults.
        VmCoreInitialSettings settings;
        ASSERT_TRUE(settings.apply(c.key, c.value));
        EXPECT_EQ(settings.traceLevel, c.traceLevel);
        EXPECT_EQ(settings.cacheSizes.bindings, c.bindings);
        EXPECT_EQ(settings.cacheSizes.metadata, c.metadata);
        EXPECT_EQ(settings.cacheSizes.methods, c.methods);
        EXPECT_EQ(settings.runMode, c.runMode);
    }
}

TEST(VmCoreSettingsTest, AllocationTrackingTakesAYes)
{
    VmCoreInitialSettings settings;
    settings.apply("AS3AllocationTracking", "true");
    EXPECT_TRUE(settings.allocationTracking);
    // The same object is reused, so "no" must switch the setting off again, not just leave it
    // alone.
    settings.apply("AS3AllocationTracking", "no");
    EXPECT_FALSE(settings.allocationTracking);
}

TEST(VmCoreSettingsTest, OtherKeysAreNotTheCores)
{
    VmCoreInitialSettings settings;
    EXPECT_FALSE(settings.apply("GCOption", "-memstats"));
    // Keys are case-sensitive. A refused key must leave the settings unchanged.
    EXPECT_FALSE(settings.apply("as3verbose", "yes"));
    EXPECT_EQ(settings.verboseFlags, 0u);
}

} // namespace
} // namespace razuvez
