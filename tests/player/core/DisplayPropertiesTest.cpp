#include <gtest/gtest.h>

#include <cstring>

#include "player/core/PlayerFixture.h"
#include "player/display/SObject.h"

namespace coreplayer {
namespace {

using DisplayPropertiesTest = PlayerFixture;

TEST_F(DisplayPropertiesTest, QualityNamesSetEverySettingOfTheirWord)
{
    struct Case {
        const char* name;
        int32_t level;
        bool automatic;
        bool best;
        bool linear;
        const char* readBack;
    };
    const Case cases[] = {
        {"low", 0, false, false, false, "LOW"},
        {"AutoHigh", 2, true, false, false, "HIGH"},
        {"BEST", 2, false, true, false, "BEST"},
        {"8x8", 3, false, true, false, "8X8"},
        {"16x16linear", 4, false, true, true, "16X16"},
        {"medium", 1, false, false, false, "MEDIUM"},
    };
    for (const Case& each : cases) {
        ASSERT_TRUE(player->setQualityByName(each.name)) << each.name;
        EXPECT_EQ(player->renderQuality().quality, each.level) << each.name;
        EXPECT_EQ(player->renderQuality().autoQualityOn, each.automatic) << each.name;
        EXPECT_EQ(player->renderQuality().bestQuality, each.best) << each.name;
        EXPECT_EQ(player->renderQuality().linearQuality, each.linear) << each.name;
        EXPECT_STREQ(player->renderQuality().name(), each.readBack) << each.name;
    }
    EXPECT_FALSE(player->setQualityByName("ultra"));
    EXPECT_FALSE(player->setQualityByName(nullptr));
    EXPECT_STREQ(player->renderQuality().name(), "MEDIUM") << "an unknown name changes nothing";
}

// The older engine's two-way switch: off is the low level, on the high
// one, above 1.5 at its best; it reads back through the quality's name.
TEST_F(DisplayPropertiesTest, HighQualitySwitchesBetweenLowAndHigh)
{
    SObject* node = hold(SObject::create(player));
    player->renderQuality().autoQualityOn = true;
    const std::pair<double, const char*> cases[] = {{0, "LOW"}, {1, "HIGH"}, {2, "BEST"}, {0.5, "HIGH"}};
    for (const auto& [value, name] : cases) {
        player->setPropertyByIndex(node, CorePlayer::kPropertyHighQuality, value);
        EXPECT_STREQ(player->renderQuality().name(), name) << value;
        EXPECT_FALSE(player->renderQuality().autoQualityOn) << value;
    }
}

TEST_F(DisplayPropertiesTest, PropertiesWithoutAModelReadTheirFlatValues)
{
    SObject* node = hold(SObject::create(player));
    const std::pair<int32_t, double> cases[] = {{22, 0}, {25, 0}, {26, 1}, {40, 1}, {4, 1}};
    for (const auto& [index, value] : cases)
        EXPECT_EQ(player->getNumericProperty(node, index), value) << index;
}

TEST_F(DisplayPropertiesTest, SoundBufferTimeTakesWholeSeconds)
{
    SObject* node = hold(SObject::create(player));
    EXPECT_EQ(player->sound().bufferTime, 5);
    player->setPropertyByIndex(node, CorePlayer::kPropertySoundBufferTime, 12.9);
    EXPECT_EQ(player->sound().bufferTime, 12);
    player->setPropertyByIndex(node, CorePlayer::kPropertySoundBufferTime, 1e300);
    EXPECT_EQ(player->sound().bufferTime, 2147483647) << "held at the largest, not converted out of range";
}

} // namespace
} // namespace coreplayer
