/*
 * Registers fallback fonts by script and by character class and checks the order in which an
 * iterator offers them. A RecordingResolver stands in for font loading: it notes each descriptor
 * it is asked for and returns null, so the walk goes on to the end and the recorded names are the
 * full candidate list. The fixture's candidates() does one such walk from a clean record. The last
 * test works without the fixture, refusing one allocation at a time to check the error code that
 * each leaves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/device/FontLibraryContext.h"
#include "player/text/fontengine/font/fallback/FallbackFontRegistry.h"
#include "player/text/fontengine/font/unicode/LanguageRecords.h"
#include "player/text/fontengine/font/unicode/UnicodeProperties.h"
#include "tests/player/text/fontengine/FontEngineTestClient.h"

namespace fontengine {
namespace fallback_registry_test {

// Records the names it is asked to resolve, and resolves none.
struct RecordingResolver : FallbackFontResolver {
    std::vector<std::string> names;
    std::vector<int32_t> bolds;
    // The base holds a plain function pointer, so record is static and gets its object back by
    // casting self.
    RecordingResolver() : FallbackFontResolver{&RecordingResolver::record} {}
    static FontObject* record(FallbackFontResolver* self, FontEngineClientCallbacks*, int32_t*,
                              const FontStyleRequest* descriptor, const FontStyleRequest* extra)
    {
        auto* resolver = static_cast<RecordingResolver*>(self);
        resolver->names.emplace_back(descriptor->name, descriptor->name + descriptor->nameLength);
        // -1 stands for a walk without an extra request, which keeps it apart from a bold value of
        // 0.
        resolver->bolds.push_back(extra ? extra->bold : -1);
        return nullptr;
    }
};

// A descriptor that owns its name.
struct NamedDescriptor {
    std::u16string name;
    FontStyleRequest request;
    // The request points into this object's own name, so the name is filled first, and a copy of
    // the object would still point at the original's text.
    explicit NamedDescriptor(const std::string& ascii) : name(ascii.begin(), ascii.end())
    {
        request = {reinterpret_cast<const uint16_t*>(name.data()), static_cast<int32_t>(name.size()), 0, 0};
    }
};

const LanguageRecord* locale(const char* tag) { return parseLanguageTag(tag, static_cast<int32_t>(std::strlen(tag))); }

class FallbackFontRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { registry = createFallbackFontRegistry(&client, &error, &resolver); }
    void TearDown() override
    {
        destroyFallbackFontRegistry(registry, nullptr);
        EXPECT_EQ(client.liveBlocks(), 0u);
    }

    // Walks one iterator to its end and returns the names in the order they were tried. The fonts
    // returned are ignored, as the resolver gives none.
    std::vector<std::string> candidates(int32_t script, uint32_t codePoint, const LanguageRecord* language,
                                        const FontStyleRequest* extra = nullptr)
    {
        resolver.names.clear();
        FallbackFontIterator* iterator =
            createFallbackFontIterator(registry, script, codePoint, language, extra, &error);
        while (hasNextFallbackFont(iterator))
            nextFallbackFont(iterator);
        destroyFallbackFontIterator(iterator);
        return resolver.names;
    }

    test::TestClient client;
    int32_t error = 0;
    RecordingResolver resolver;
    FallbackFontRegistry* registry = nullptr;
    NamedDescriptor a{"A"}, b{"B"}, c{"C"}, d{"D"};
};

TEST_F(FallbackFontRegistryTest, ScriptListsComeBeforeClassListsMostSpecificLocaleFirst)
{
    uint32_t syllable = 0xAC00;
    int32_t hangulClass = fallbackCharacterClass(syllable);
    EXPECT_EQ(hangulClass, 24);
    // C is registered before B, yet B must come first: within the class lists the closer locale
    // wins over the order of registration. A, from the script list, comes before both.
    registerScriptFallback(registry, kScriptHangul, defaultLanguageRecord(), &a.request);
    registerClassFallback(registry, hangulClass, defaultLanguageRecord(), &c.request);
    registerClassFallback(registry, hangulClass, locale("ko"), &b.request);
    EXPECT_EQ(candidates(kScriptHangul, syllable, locale("ko")), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(FallbackFontRegistryTest, ARegionFallsBackToItsLanguageThenTheRoot)
{
    uint32_t han = 0x4E00;
    int32_t hanClass = fallbackCharacterClass(han);
    registerClassFallback(registry, hanClass, defaultLanguageRecord(), &c.request);
    registerClassFallback(registry, hanClass, locale("zh"), &b.request);
    registerClassFallback(registry, hanClass, locale("zh_HK"), &a.request);
    registerClassFallback(registry, hanClass, locale("ja"), &d.request);
    // Script 200 has no list of its own, so only the class lists answer: zh_HK gives A, its
    // language zh gives B, the root gives C. The list for ja is not on that path, so D stays out.
    EXPECT_EQ(candidates(200, han, locale("zh_HK")), (std::vector<std::string>{"A", "B", "C"}));
    // Nothing is registered for zh_SG, so the walk starts one step up, at zh.
    EXPECT_EQ(candidates(200, han, locale("zh_SG")), (std::vector<std::string>{"B", "C"}));
}

TEST_F(FallbackFontRegistryTest, ScriptsAboveTheTableGoStraightToClasses)
{
    // 200 lies above the script table, so this registration must not turn up in the lists of
    // another script.
    registerScriptFallback(registry, 200, defaultLanguageRecord(), &a.request);
    registerClassFallback(registry, 0, defaultLanguageRecord(), &b.request);
    EXPECT_EQ(candidates(kScriptCommon, 'x', defaultLanguageRecord()), (std::vector<std::string>{"B"}));
}

TEST_F(FallbackFontRegistryTest, DescriptorsKeepRegistrationOrderAndRepeats)
{
    registerScriptFallback(registry, kScriptLatin, defaultLanguageRecord(), &a.request);
    registerScriptFallback(registry, kScriptLatin, defaultLanguageRecord(), &b.request);
    registerScriptFallback(registry, kScriptLatin, defaultLanguageRecord(), &a.request);
    // An extra request with no name: it carries only the bold flag, which must reach the resolver
    // with each of the three candidates.
    FontStyleRequest bold{nullptr, 0, 1, 0};
    EXPECT_EQ(candidates(kScriptLatin, 'x', defaultLanguageRecord(), &bold),
              (std::vector<std::string>{"A", "B", "A"}));
    EXPECT_EQ(resolver.bolds, (std::vector<int32_t>{1, 1, 1}));
}

TEST_F(FallbackFontRegistryTest, CharacterClassesFollowTheBlocks)
{
    // Class numbers don't follow code point order: U+FF21 has class 55, below the 61 of U+4E00.
    // Code points from the planes above the emoji, up to the last one, U+10FFFF, share class 96 in
    // these cases.
    const std::pair<uint32_t, int32_t> cases[] = {{0x0041, 0}, {0x0391, 1}, {0x0416, 2}, {0x05D0, 5},
                                                  {0x0627, 6}, {0x0915, 10}, {0x0E01, 20}, {0x3042, 56},
                                                  {0x4E00, 61}, {0xFF21, 55}, {0x1F600, 95}, {0x20000, 96},
                                                  {0x10FFFF, 96}};
    for (auto [codePoint, expected] : cases)
        EXPECT_EQ(fallbackCharacterClass(codePoint), expected) << std::hex << codePoint;
}

TEST_F(FallbackFontRegistryTest, DefaultFallbacksAreInstalledInTheirOrder)
{
    installDefaultFallbacks(registry);
    EXPECT_EQ(registry->error(), 0);
    // The walk doesn't drop a name it has already offered, so Thonburi comes up twice.
    EXPECT_EQ(candidates(kScriptThai, 0x0E01, defaultLanguageRecord()),
              (std::vector<std::string>{"Thonburi", "Arial Unicode MS", "Thonburi", "Arial Unicode MS"}));
    // The Japanese fonts lead for ja; the Chinese ones still follow, as later choices for the same
    // character.
    EXPECT_EQ(candidates(kScriptHan, 0x4E00, locale("ja")),
              (std::vector<std::string>{"Hiragino Kaku Gothic ProN", "Heiti J", "Times New Roman", "Heiti TC",
                                        "Heiti SC", "Hiragino Kaku Gothic ProN"}));
    EXPECT_EQ(candidates(kScriptBopomofo, 0x3105, locale("zh_CN")), (std::vector<std::string>{"Heiti SC", "Heiti TC"}));
    EXPECT_EQ(candidates(kScriptDevanagari, 0x0915, defaultLanguageRecord()),
              (std::vector<std::string>{"Devanagari Sangam MN"}));
    EXPECT_EQ(candidates(kScriptLatin, 'a', locale("fr")), (std::vector<std::string>{"Times New Roman", "Times New Roman"}));
}

struct AllocationCase {
    const char* name;
    int64_t failAt;
    int32_t expected;
};

TEST(FallbackFontRegistryAllocationTest, FailuresLatchTheirCodes)
{
    // The steps below make their requests in a fixed order, so the number refused picks the step
    // that fails: 1 the registry, 2 the entry, 3 its value, 4 the iterator. An added allocation
    // would shift these numbers.
    const AllocationCase cases[] = {
        {"registry", 1, 0x010D3601},
        {"entry", 2, 0x01483601},
        {"value", 3, 0x01283601},
        {"iterator", 4, 0x01F03601},
    };
    NamedDescriptor font("F");
    for (const AllocationCase& c : cases) {
        test::TestClient client;
        client.failRequest(c.failAt);
        int32_t error = 0;
        RecordingResolver resolver;
        FallbackFontRegistry* registry = createFallbackFontRegistry(&client, &error, &resolver);
        if (registry) {
            registerScriptFallback(registry, kScriptLatin, defaultLanguageRecord(), &font.request);
            // Registering takes no error word; its failure is kept in the registry. That one is
            // taken first, and the word from creation stands if the registry has none.
            error = registry->error() ? registry->error() : error;
            // Only the case that refuses request 4 gets here with no error. Its iterator is null,
            // so there is none to destroy.
            if (!error) {
                FallbackFontIterator* iterator =
                    createFallbackFontIterator(registry, kScriptLatin, 'a', defaultLanguageRecord(), nullptr, &error);
                EXPECT_EQ(iterator, nullptr) << c.name;
            }
            destroyFallbackFontRegistry(registry, nullptr);
        }
        EXPECT_EQ(error, c.expected) << c.name;
        // Holds for the half-built states too: a registry whose entry or value was refused must
        // still free what it did get.
        EXPECT_EQ(client.liveBlocks(), 0u) << c.name;
    }
}

} // namespace fallback_registry_test
} // namespace fontengine
