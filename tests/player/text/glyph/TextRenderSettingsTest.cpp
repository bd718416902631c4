// Render settings from the definition's tag data, their effective values
// under the movie's override and the renderer's default, and the decision
// for advanced anti-aliasing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "player/text/glyph/TextRenderSettings.h"

namespace coreplayer::test {
namespace {

// Checks how render settings are read from tag data, how the movie's override and the defaults
// change the stored values, when a slot is rebuilt, and when advanced anti-aliasing is chosen.
// tagBytes lays out the ten bytes the tests feed in: flags first, thickness in bytes 1 to 4,
// sharpness in bytes 5 to 8, and a last byte left zero. Settings carry the stamp they were made
// with, and refresh compares it to decide whether to read the data again.
std::vector<uint8_t> tagBytes(uint8_t flags, float thickness, float sharpness)
{
    std::vector<uint8_t> bytes(10);
    bytes[0] = flags;
    std::memcpy(&bytes[1], &thickness, 4);
    std::memcpy(&bytes[5], &sharpness, 4);
    return bytes;
}

TEST(TextRenderSettingsTest, TagDataOfEveryLength)
{
    // Advanced (1 << 6), subpixel grid (2 << 3), thickness 150, sharpness -300.
    const std::vector<uint8_t> full = tagBytes(0x40 | 0x10, 150.0f, -300.0f);
    struct Case {
        size_t length;
        int32_t type;
        int32_t gridFit;
        float thickness;
        float sharpness;
    };
    // The flags byte is 0x50: shifted right by 6 it gives type 1, and its bits from the fourth up
    // give grid 2. Thickness needs five bytes and sharpness nine; a float that is cut off reads as
    // zero, never as a partial value.
    const Case cases[] = {
        {1, 1, 2, 0, 0},        // first byte only
        {3, 1, 2, 0, 0},        // inside the thickness: both zero
        {5, 1, 2, 150.0f, 0},   // thickness whole, inside the sharpness
        {8, 1, 2, 150.0f, 0},
        {9, 1, 2, 150.0f, -300.0f},
        {10, 1, 2, 150.0f, -300.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const auto settings = TextRenderSettings::fromTag(full.data(), c.length, 4);
        EXPECT_EQ(settings->storedType(), c.type);
        EXPECT_EQ(settings->storedGridFit(), c.gridFit);
        EXPECT_EQ(settings->thickness(), c.thickness);
        EXPECT_EQ(settings->sharpness(), c.sharpness);
        EXPECT_EQ(settings->stamp(), 4);
    }
}

TEST(TextRenderSettingsTest, NoTagDataIsNormalWithUnsetGrid)
{
    // The byte would say advanced if it were read, so the second settings object shows that a
    // length of zero counts like a null pointer.
    const uint8_t byte = 0x40;
    for (const auto& settings :
         {TextRenderSettings::fromTag(nullptr, 0, 1), TextRenderSettings::fromTag(&byte, 0, 1)}) {
        EXPECT_EQ(settings->storedType(), TextRenderSettings::kNormal);
        EXPECT_EQ(settings->storedGridFit(), TextRenderSettings::kUnsetGrid);
    }
}

TEST(TextRenderSettingsTest, EffectiveTypeAndGridFit)
{
    using S = TextRenderSettings;
    struct Case {
        int32_t storedType;
        int32_t movieOverride;
        int32_t version;
        int32_t expected;
    };
    // The movie's override is looked at first, then the stored type, and the version decides only
    // when neither is set: normal at 7, advanced at 8.
    const Case types[] = {
        {S::kUnsetType, S::kNoOverride, 7, S::kNormal},   // an edit text of version 7
        {S::kUnsetType, S::kNoOverride, 8, S::kAdvanced}, // and of version 8
        {S::kAdvanced, 0, 10, S::kNormal},                // "off" wins over advanced
        {S::kNormal, 1, 6, S::kAdvanced},                 // "on" wins over normal
        {S::kNormal, S::kNoOverride, 10, S::kNormal},
    };
    for (const Case& c : types) {
        auto settings = S::unset(0);
        settings->setType(c.storedType);
        EXPECT_EQ(settings->antiAliasType(c.movieOverride, c.version), c.expected)
            << c.storedType << " " << c.movieOverride << " " << c.version;
    }
    // Static text: settings made from no tag stay normal at every version.
    for (int32_t version : {6, 8, 10, 13})
        EXPECT_EQ(S::fromTag(nullptr, 0, 0)->antiAliasType(S::kNoOverride, version), S::kNormal);

    // A stored grid wins, then the renderer's default, then the pixel grid when both are unset.
    // kGridNone is a stored choice, not an unset one, so the subpixel default does not replace it.
    auto settings = S::unset(0);
    EXPECT_EQ(settings->gridFitType(S::kUnsetDefaultGrid), S::kGridPixel);
    EXPECT_EQ(settings->gridFitType(S::kGridSubpixel), S::kGridSubpixel);
    settings->setGridFit(S::kGridNone);
    EXPECT_EQ(settings->gridFitType(S::kGridSubpixel), S::kGridNone);
}

TEST(TextRenderSettingsTest, RebuiltOnlyWhenTheStampChanges)
{
    // The tag says advanced, but the slot already has stamp 3, so the first refresh leaves both
    // the object and its unset type alone. Stamp 4 makes the same bytes count.
    std::unique_ptr<TextRenderSettings> slot = TextRenderSettings::unset(3);
    const TextRenderSettings* first = slot.get();
    const std::vector<uint8_t> tag = tagBytes(0x40, 0, 0);
    TextRenderSettings::refresh(slot, tag.data(), tag.size(), 3);
    EXPECT_EQ(slot.get(), first);
    EXPECT_EQ(slot->storedType(), TextRenderSettings::kUnsetType);
    TextRenderSettings::refresh(slot, tag.data(), tag.size(), 4);
    EXPECT_EQ(slot->storedType(), TextRenderSettings::kAdvanced);
    EXPECT_EQ(slot->stamp(), 4);

    // An empty slot is filled whatever the stamp. With no data the result is normal, not the unset
    // type that the slot above began with.
    std::unique_ptr<TextRenderSettings> none;
    TextRenderSettings::refresh(none, nullptr, 0, 9);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->storedType(), TextRenderSettings::kNormal);
}

TEST(TextRenderSettingsTest, AdvancedDecision)
{
    using S = TextRenderSettings;
    struct Case {
        int32_t type;
        bool forced;
        int32_t factor;
        bool expected;
    };
    // The factor may be at most 4. Forcing stands in for the advanced type but does not lift that
    // limit, as the normal type with factor 5 shows.
    const Case cases[] = {
        {S::kAdvanced, false, 0, true},  {S::kAdvanced, false, 4, true}, {S::kAdvanced, false, 5, false},
        {S::kAdvanced, false, 8, false}, {S::kNormal, true, 1, true},    {S::kNormal, true, 5, false},
        {S::kNormal, false, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(usesAdvancedAntiAliasing(c.type, c.forced, c.factor), c.expected) << c.type << c.forced << c.factor;
}

} // namespace
} // namespace coreplayer::test
