// Reading a field's formats into a script format record: a character
// height in twips becomes whole points whichever sign it is kept with.

#include <gtest/gtest.h>

#include "FieldTestSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/text/TextFormatRecord.h"
#include "player/text/field/TextFormatTransfer.h"

namespace coreplayer::test {
namespace {

TEST_F(FieldFixture, DefaultSizesReadInPointsFromTwipsOfEitherSign)
{
    RichEditField& field =
        placedField(monoFont() + "edit_text 2 bounds 0 1240 0 2000 font 1 height 240 outlines read_only ");
    const std::pair<int32_t, int32_t> cases[] = {{-240, 12}, {240, 12}, {-250, 12}, {250, 12}, {-1, 0}};
    for (const auto& [height, points] : cases) {
        field.charFormat.size = height;
        TextFormatRecord record(player);
        TextFormatTransfer::readDefaults(record, field);
        EXPECT_EQ(record.size, points) << height;
        EXPECT_TRUE(record.setMask & TextFormatRecord::kSize);
    }
}

} // namespace
} // namespace coreplayer::test
