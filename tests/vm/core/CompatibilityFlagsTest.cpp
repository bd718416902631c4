/*
 * Checks which behaviour bits a content version switches on, and that code running outside any
 * context gets one shared default record.
 */
#include <gtest/gtest.h>

#include "ExceptionTestSupport.h"

namespace razuvez {
namespace {

using CompatibilityFlagsTest = ExceptionFixture;

TEST_F(CompatibilityFlagsTest, EachContentVersionSwitchesOnItsBehaviours)
{
    struct Case {
        int32_t version;
        uint16_t word;
        uint8_t byte;
    };
    // Bits are added as the version rises and none is taken away. The versions in between, such as
    // 3, 8 and 11, repeat the values of the last step; from 5 to 6 the word gains 0x0020 and the
    // byte 0x02.
    const Case cases[] = {
        {0, 0, 0},          {1, 0, 0},          {2, 0xEEDF, 0},     {3, 0xEEDF, 0},
        {4, 0xFFDF, 0x01},  {5, 0xFFDF, 0x05},  {6, 0xFFFF, 0x07},  {8, 0xFFFF, 0x07},
        {9, 0xFFFF, 0x0F},  {11, 0xFFFF, 0x0F}, {12, 0xFFFF, 0x3F}, {29, 0xFFFF, 0x3F},
    };
    for (const Case& c : cases) {
        const CompatibilityFlags* flags = CompatibilityFlags::create(gc, c.version);
        EXPECT_EQ(flags->word(), c.word) << c.version;
        EXPECT_EQ(flags->byte(), c.byte) << c.version;
    }
    EXPECT_FALSE(CompatibilityFlags::create(gc, 8)->hasByteFlag(CompatibilityFlags::kStackTraces));
    EXPECT_TRUE(CompatibilityFlags::create(gc, 9)->hasByteFlag(CompatibilityFlags::kStackTraces));
}

TEST_F(CompatibilityFlagsTest, CodeOutsideAnyContextGetsTheDefaultRecordFromTheHook)
{
    CompatibilityFlags* flags = core->currentContextFlags();
    // The second call must return the same record, and the hook must have been asked for a version
    // just once.
    EXPECT_EQ(core->currentContextFlags(), flags);
    EXPECT_EQ(core->requestedVersions, std::vector<int32_t>{CompatibilityFlags::kDefaultVersion});
    EXPECT_EQ(flags->byte(), 0x3F);
}

} // namespace
} // namespace razuvez
