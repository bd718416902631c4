/*
 * Checks the two mappings from generic font names to families of the device. Both ignore the case
 * of Latin names and hand back a name they don't know as it came; they part on sans, which the
 * text engine's mapping turns into another family.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ios/text/FontNameMapping.h"

namespace vyr::test {
namespace {

TEST(FontNameMapping, GenericAndJapaneseNamesGiveTheDevicesFamilies)
{
    // The Japanese names are spelled as bytes, since the same name is expected in two encodings. A
    // name has to match whole: "_sans " with its trailing space is not generic and comes back
    // unchanged.
    const struct {
        const char* name;
        const char* family;
    } cases[] = {
        {"_sans", "Helvetica"},
        {"_SANS", "Helvetica"},
        {"_Serif", "Times New Roman"},
        {"_typewriter", "Courier New"},
        {"_\x83\x53\x83\x56\x83\x62\x83\x4e", "Hiragino Kaku Gothic ProN"},     // _ゴシック, Shift-JIS
        {"_\x93\x99\x95\x9d", "Hiragino Kaku Gothic ProN"},                     // _等幅, Shift-JIS
        {"_\x96\xbe\x92\xa9", "Heiti J"},                                       // _明朝, Shift-JIS
        {"_\xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf", "Hiragino Kaku Gothic ProN"}, // UTF-8
        {"_\xe7\xad\x89\xe5\xb9\x85", "Hiragino Kaku Gothic ProN"},
        {"\xe6\x98\x8e\xe6\x9c\x9d", "Heiti J"},                                // 明朝 without underscore
        {"_\xe6\x98\x8e\xe6\x9c\x9d", "_\xe6\x98\x8e\xe6\x9c\x9d"},             // _明朝 in UTF-8 is no generic name
        {"_sans ", "_sans "},
        {"Liberation Sans", "Liberation Sans"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(mapGenericFontName(c.name)), c.family) << c.name;
}

// "_SANS" gives Arial here and Helvetica from mapGenericFontName.
TEST(FontNameMapping, TheTextEngineTakesArialForSans)
{
    EXPECT_STREQ(mapTextEngineFontName("_SANS"), "Arial");
    EXPECT_STREQ(mapTextEngineFontName("_serif"), "Times New Roman");
    EXPECT_STREQ(mapTextEngineFontName("Verdana"), "Verdana");
}

} // namespace
} // namespace vyr::test
