/*
 * Checks a small font cache keyed by name, size and style: which lookups hit, which font goes when
 * a fifth comes in, and which entry a data pointer is tied to. The fixture makes six fonts and a
 * fresh cache for each test, and lookups go through a helper that gives back the reference it
 * receives. Fonts are compared by address, so two of them cached under one name still count as
 * different.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/fonttables/FontTables.h"
#include "platform/ios/player/DeviceFontCache.h"

namespace vyr {
namespace {

// Fonts the test holds one reference to each; the cache holds its own.
class DeviceFontCacheTest : public ::testing::Test {
protected:
    // The body runs before the members are destroyed, so the cache is still alive here and a font
    // it holds lasts until the cache goes.
    ~DeviceFontCacheTest() override
    {
        for (host::PlatformFont* font : fonts)
            font->release();
    }
    host::PlatformFont* font(int i) { return fonts[i]; }
    // A found font is the caller's to release.
    bool finds(const char* name, float size, int32_t style, host::PlatformFont* expected)
    {
        host::PlatformFont* found = cache.find(name, size, style);
        if (found)
            found->release();
        // With a null expected font this checks for a miss.
        return found == expected;
    }

    host::PlatformFont* fonts[6] = {
        new host::PlatformFont("a", {}), new host::PlatformFont("b", {}), new host::PlatformFont("c", {}),
        new host::PlatformFont("d", {}), new host::PlatformFont("e", {}), new host::PlatformFont("f", {}),
    };
    DeviceFontCache cache;
};

TEST_F(DeviceFontCacheTest, FindsByNameWithoutCaseAndByExactSizeAndStyle)
{
    // add takes the style before the size, while find takes the size first.
    cache.add(font(0), "Helvetica", 1, 12.0f);
    const struct {
        const char* name;
        float size;
        int32_t style;
        bool hit;
    } cases[] = {
        {"Helvetica", 12.0f, 1, true}, {"HELVETICA", 12.0f, 1, true}, {"helvetica", 12.0f, 1, true},
        {"Helvetica", 12.5f, 1, false}, {"Helvetica", 12.0f, 0, false}, {"Helvetica Neue", 12.0f, 1, false},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(finds(c.name, c.size, c.style, c.hit ? font(0) : nullptr)) << c.name << " " << c.size << " " << c.style;
}

TEST_F(DeviceFontCacheTest, TheFifthFontEvictsTheOneUsedLeastRecently)
{
    const char* names[] = {"A", "B", "C", "D", "E"};
    for (int i = 0; i < 4; ++i)
        cache.add(font(i), names[i], 0, 10.0f);
    // The lookup counts as a use: from oldest to newest the order is now B, C, D, A.
    EXPECT_TRUE(finds("A", 10.0f, 0, font(0))) << "A becomes the most recent";
    cache.add(font(4), "E", 0, 10.0f);
    EXPECT_EQ(cache.count(), DeviceFontCache::kEntries);
    EXPECT_TRUE(finds("B", 10.0f, 0, nullptr)) << "B was used least recently";
    for (int i : {0, 2, 3, 4})
        EXPECT_TRUE(finds(names[i], 10.0f, 0, font(i))) << names[i];
}

TEST_F(DeviceFontCacheTest, DataBelongsToTheEntryOfThatVeryFontSizeAndStyle)
{
    int data = 0;
    cache.add(font(0), "Courier", 0, 10.0f);
    // Same name, size and style as font 0, so just the font pointer can tell the two entries
    // apart.
    cache.add(font(1), "Courier", 0, 10.0f);
    EXPECT_EQ(cache.data(font(0), 0, 10.0f), nullptr);
    EXPECT_TRUE(cache.setData(&data, font(0), 0, 10.0f));
    EXPECT_EQ(cache.data(font(0), 0, 10.0f), &data);
    EXPECT_EQ(cache.data(font(1), 0, 10.0f), nullptr) << "another font of the same name";
    EXPECT_EQ(cache.data(font(0), 1, 10.0f), nullptr);
    // Neither call has a matching entry: font 0 is cached at 10 and not 11, and font 5 was never
    // added.
    EXPECT_FALSE(cache.setData(&data, font(0), 0, 11.0f));
    EXPECT_FALSE(cache.setData(&data, font(5), 0, 10.0f));
}

} // namespace
} // namespace vyr
