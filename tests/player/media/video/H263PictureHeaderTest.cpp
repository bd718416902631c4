/*
 * Feeds headers made by h263Header to parseH263PictureHeader and checks both the sizes it reads
 * and the headers it turns down. The fields are named per case and the rest keep their defaults,
 * which form a valid header, so a refusal comes from the field the case changes.
 */
#include "player/media/video/H263PictureHeader.h"

#include <gtest/gtest.h>

#include "player/media/video/H263HeaderBits.h"
#include "player/media/video/SorensonKit.h"

namespace coreplayer {
namespace {

using testing::H263HeaderFields;
using testing::h263Header;

TEST(H263PictureHeader, SizesOfEveryForm) {
    struct Case {
        H263HeaderFields fields;
        int32_t width, height, codedWidth, codedHeight;
    };
    // The coded size is the picture size rounded up to a multiple of 16: 100 by 20 becomes 112 by
    // 32, and 120 lines become 128, while 320 by 240 already fits. The case with two extra bytes
    // shows that they do not disturb the result, and the last one that version 1 is accepted like
    // version 0.
    const Case cases[] = {
        {{.sizeCode = 0, .width = 100, .height = 20}, 100, 20, 112, 32},
        {{.sizeCode = 1, .width = 1000, .height = 16}, 1000, 16, 1008, 16},
        {{.sizeCode = 2}, 352, 288, 352, 288},
        {{.sizeCode = 3}, 176, 144, 176, 144},
        {{.sizeCode = 4}, 128, 96, 128, 96},
        {{.sizeCode = 5}, 320, 240, 320, 240},
        {{.sizeCode = 6, .pictureType = 2, .extraBytes = 2}, 160, 120, 160, 128},
        {{.version = 1, .sizeCode = 5}, 320, 240, 320, 240},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = h263Header(c.fields);
        H263PictureHeader header;
        ASSERT_EQ(parseH263PictureHeader(bytes.data(), int32_t(bytes.size()), header), kSorensonOk)
            << c.fields.sizeCode;
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
        EXPECT_EQ(header.codedWidth, c.codedWidth);
        EXPECT_EQ(header.codedHeight, c.codedHeight);
        EXPECT_EQ(header.pictureType, int32_t(c.fields.pictureType));
    }
}

TEST(H263PictureHeader, RefusesWhatIsNoPictureHeader) {
    // In turn these are a size code without a size, a start code with one bit too many set, a
    // version above 1, and a width or height of zero in each of the two explicit forms.
    const H263HeaderFields refused[] = {
        {.sizeCode = 7},
        {.startCode = 3},
        {.version = 2},
        {.sizeCode = 0, .width = 0, .height = 20},
        {.sizeCode = 1, .width = 64, .height = 0},
    };
    for (const H263HeaderFields& fields : refused) {
        const std::vector<uint8_t> bytes = h263Header(fields);
        H263PictureHeader header;
        EXPECT_EQ(parseH263PictureHeader(bytes.data(), int32_t(bytes.size()), header), kSorensonBadHeader)
            << fields.sizeCode << " " << fields.startCode << " " << fields.version;
    }
    // This header is valid when given in full, so the two refusals below are due to the length
    // passed and not to its contents.
    const std::vector<uint8_t> whole = h263Header({});
    H263PictureHeader header;
    EXPECT_EQ(parseH263PictureHeader(whole.data(), 2, header), kSorensonBadHeader) << "16 bits are too few";
    EXPECT_EQ(parseH263PictureHeader(whole.data(), 0, header), kSorensonBadHeader);
}

} // namespace
} // namespace coreplayer
