/*
 * Drives the core's four-entry cache of compiled patterns, whose key is the identity of the source
 * and flags strings. Most tests go through compile(), which looks a pair up and fills the offered
 * entry on a miss; the others call lookup and fill themselves to watch entries and reference
 * counts. A collection empties the cache and restarts its lookup count, so tests that rely on
 * entries surviving are skipped under collector stress.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VmCoreFixture.h"
#include "vm/core/String.h"

namespace razuvez {
namespace {

// Stands for the collector object that owns a compiled pattern.
class CompiledPattern : public TVgc::RCObject {
public:
    static CompiledPattern* create(TVgc::GC* gc) { return new (gc) CompiledPattern(); }
};

class RegExpCacheTest : public VmCoreFixture {
protected:
    String* text(const std::string& s) { return core->newStringLatin1(s.data(), int32_t(s.size())); }

    // What the RegExp constructor does: look up, and fill on a miss.
    bool compile(String* source, String* flags)
    {
        bool found = false;
        // On a miss the lookup returns the entry to overwrite, or null once the cache has turned
        // itself off; a null entry must not be filled.
        RegExpCacheEntry* entry = core->regExpCacheLookup(source, flags, found);
        if (!found && entry)
            core->regExpCache().fill(entry, source, flags, CompiledPattern::create(gc));
        return found;
    }
};

TEST_F(RegExpCacheTest, SamePairOfStringsHitsAndEqualTextDoesNot)
{
    String* source = text("a+");
    String* flags = text("g");
    EXPECT_FALSE(compile(source, flags));
    EXPECT_TRUE(compile(source, flags));
    EXPECT_TRUE(core->regExpCacheContains(source, flags));
    EXPECT_FALSE(compile(text("a+"), flags)) << "strings are compared by identity";
    EXPECT_FALSE(core->regExpCacheContains(source, nullptr));
}

TEST_F(RegExpCacheTest, VictimIsTheLeastRecentlyUsedAndTheFirstOfEqualStamps)
{
    SKIP_UNDER_COLLECTOR_STRESS("every collection empties the cache");
    std::vector<String*> sources;
    for (int i = 0; i < 5; ++i)
        sources.push_back(hold(text("p" + std::to_string(i))));
    bool found;
    EXPECT_EQ(core->regExpCacheLookup(sources[0], nullptr, found), &core->regExpCache().entry(0))
        << "all four entries are empty: the first one is taken";
    // A lookup only offers an entry, so it is filled by hand here. The const_cast is needed
    // because entry() gives read-only access.
    core->regExpCache().fill(const_cast<RegExpCacheEntry*>(&core->regExpCache().entry(0)), sources[0], nullptr,
                             CompiledPattern::create(gc));
    for (int i = 1; i < 4; ++i)
        compile(sources[i], nullptr);
    // This hit renews the stamp of sources[0], which leaves sources[1] as the oldest; the fifth
    // pattern then takes its entry.
    compile(sources[0], nullptr);
    compile(sources[4], nullptr);
    EXPECT_TRUE(core->regExpCacheContains(sources[0], nullptr)) << "just used";
    EXPECT_FALSE(core->regExpCacheContains(sources[1], nullptr)) << "least recently used";
    EXPECT_TRUE(core->regExpCacheContains(sources[4], nullptr));
}

TEST_F(RegExpCacheTest, TurnsItselfOffAtThe1002ndLookupOfPatternsNeverReused)
{
    SKIP_UNDER_COLLECTOR_STRESS("every collection empties the cache and restarts its count");
    for (int i = 1; i <= 1001; ++i) {
        compile(text("x" + std::to_string(i)), nullptr);
        ASSERT_FALSE(core->regExpCache().isDisabled()) << "after lookup " << i;
    }
    String* last = text("last");
    // Starts as true so that the check below proves the lookup writes false.
    bool found = true;
    EXPECT_EQ(core->regExpCacheLookup(last, nullptr, found), nullptr) << "the 1002nd lookup offers no entry";
    EXPECT_FALSE(found);
    EXPECT_TRUE(core->regExpCache().isDisabled());
    EXPECT_EQ(core->regExpCacheLookup(last, nullptr, found), nullptr);
    EXPECT_FALSE(compile(last, nullptr)) << "later lookups miss";
    EXPECT_FALSE(core->regExpCacheContains(last, nullptr));
}

TEST_F(RegExpCacheTest, PatternsReusedBeforeTheyAreEvictedKeepTheCacheOn)
{
    std::vector<String*> sources;
    for (int i = 0; i < 5; ++i)
        sources.push_back(hold(text("r" + std::to_string(i))));
    // Five patterns take turns in four entries, so each has been evicted when its next round
    // comes. With no collection between, ten uses give one miss and nine hits: 1500 lookups in
    // all, well past the 1002 that turn off a cache without reuse.
    for (int round = 0; round < 30; ++round) {
        for (String* source : sources) {
            for (int use = 0; use < 10; ++use)
                compile(source, nullptr);
        }
    }
    EXPECT_FALSE(core->regExpCache().isDisabled());
}

TEST_F(RegExpCacheTest, CollectionEmptiesTheCacheAndTurnsItOnAgain)
{
    SKIP_UNDER_COLLECTOR_STRESS("every collection empties the cache and restarts its count");
    for (int i = 0; i < 1002; ++i)
        compile(text("y" + std::to_string(i)), nullptr);
    ASSERT_TRUE(core->regExpCache().isDisabled());
    collectFromRootsOnly();
    EXPECT_FALSE(core->regExpCache().isDisabled());
    String* source = text("z");
    EXPECT_FALSE(compile(source, nullptr));
    EXPECT_TRUE(compile(source, nullptr));
}

TEST_F(RegExpCacheTest, EntriesHoldTheirStringsAndPatternCounted)
{
    String* source = text("counted");
    CompiledPattern* pattern = CompiledPattern::create(gc);
    bool found;
    RegExpCacheEntry* entry = core->regExpCacheLookup(source, nullptr, found);
    // Read after the lookup and before the fill, so that the difference is the entry's own
    // reference.
    const uint32_t before = source->refCount();
    core->regExpCache().fill(entry, source, nullptr, pattern);
    EXPECT_EQ(source->refCount(), before + 1);
    EXPECT_EQ(pattern->refCount(), 1u);
    // Emptying the entry gives its references back, which returns the source to its earlier count
    // and clears both pointers.
    core->presweep();
    EXPECT_EQ(source->refCount(), before);
    EXPECT_EQ(entry->source, nullptr);
    EXPECT_EQ(entry->compiled, nullptr);
}

} // namespace
} // namespace razuvez
