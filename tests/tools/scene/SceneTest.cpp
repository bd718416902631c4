// Scene pictures: descriptions read or refused with the line at fault, both
// painters' pictures of a scene, and the three PNG files read back by
// libpng.

#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/scene/Scene.h"

namespace scene {
namespace {

TEST(SceneTest, DescriptionsAreReadOrRefusedAtTheirLine)
{
    Scene read;
    std::string error;
    ASSERT_TRUE(parseScene("size 20 10 # a comment\nfactor 8\nformat opaque\nbackground 336699\n"
                           "fill 80ff0000 evenodd\nmove 2 2\nline 18 2\ncurve 18 8 10 8\nclose\n",
                           read, error))
        << error;
    EXPECT_EQ(read.width, 20);
    EXPECT_EQ(read.factor, 8);
    EXPECT_TRUE(read.opaque);
    EXPECT_EQ(read.background, 0x336699u);
    ASSERT_EQ(read.shapes.size(), 1u);
    EXPECT_EQ(read.shapes[0].argb, 0x80ff0000u);
    EXPECT_EQ(read.shapes[0].rule, coreplayer::REdge::kEvenOdd);
    // Two given pieces and the closing line.
    EXPECT_EQ(read.shapes[0].path.size(), 3u);

    const struct {
        const char* text;
        const char* error;
    } refused[] = {
        {"size 10 10\nfactor 3\n", "line 2: the factor is 1, 2, 4, 8 or 16"},
        {"size 10 10\nmove 1 1\n", "line 2: move before any fill"},
        {"size 10 10\nfill ff000000\nline 1 1\n", "line 3: line before a move"},
        {"size 10 10\nfill ffzz0000\n", "line 2: fill needs a colour in hexadecimal"},
        {"size 10\n", "line 1: size needs 2 numbers"},
        {"size 0 10\n", "line 1: sides from 1 to 4096"},
        {"fill ff000000 winding\n", "line 1: the rule is nonzero or evenodd"},
        {"blur 3\n", "line 1: unknown command blur"},
        {"factor 2\n", "the scene has no size"},
        {"size 10 10\ngroup subtract\n", "line 2: unknown blend mode subtract"},
        {"size 10 10\nend\n", "line 2: end without a group"},
        {"size 10 10\ngroup multiply\n", "a group is not ended"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        Scene scene;
        std::string reason;
        EXPECT_FALSE(parseScene(c.text, scene, reason));
        EXPECT_EQ(reason, c.error);
    }
}

TEST(SceneTest, GroupsBlendLikeCairosOperators)
{
    // Two overlapping shapes composited together, then blended as one.
    const char* const modes[] = {"multiply", "screen", "difference", "hardlight"};
    for (const char* mode : modes) {
        SCOPED_TRACE(mode);
        Scene described;
        std::string error;
        ASSERT_TRUE(parseScene(std::string("size 20 20\nfactor 4\nbackground 3080c0\nfill ffff8020\n"
                                           "move 2 2\nline 18 2\nline 18 18\nline 2 18\nclose\ngroup ") +
                                   mode +
                                   "\nfill 80ffffff\nmove 0 0\nline 12 0\nline 12 20\nline 0 20\nclose\n"
                                   "fill c0204080\nmove 8 0\nline 20 0\nline 20 20\nline 8 20\nclose\nend\n",
                               described, error))
            << error;
        ASSERT_EQ(described.shapes[2].groups.size(), 1u);
        const Picture ours = paintOurs(described);
        const Picture judged = paintCairo(described);
        for (int32_t x : {1, 5, 10, 15, 19}) {
            const uint32_t a = ours.pixels[size_t(10 * 20 + x)];
            const uint32_t b = judged.pixels[size_t(10 * 20 + x)];
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_NEAR(int(a >> shift & 0xff), int(b >> shift & 0xff), 2)
                    << "x " << x << ": " << std::hex << a << " " << b;
        }
    }
}

bool readPngSize(const std::string& path, uint32_t& width, uint32_t& height)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    width = image.width;
    height = image.height;
    png_image_free(&image);
    return true;
}

TEST(SceneTest, BothPaintersAgreeAwayFromEdgesAndTheComparisonIsWritten)
{
    Scene described;
    std::string error;
    ASSERT_TRUE(parseScene("size 24 16\nfactor 4\nfill ff0000ff\nmove 2.5 2\nline 20 2\nline 20 14\nline 2.5 14\n"
                           "close\nfill 80ff0000\nmove 8 0\nline 12 0\nline 12 16\nline 8 16\nclose\n",
                           described, error))
        << error;
    const Picture ours = paintOurs(described);
    const Picture judged = paintCairo(described);
    ASSERT_EQ(ours.pixels.size(), judged.pixels.size());
    // Nothing outside, blue inside, half red over blue, half red alone.
    const struct {
        int32_t x, y;
    } points[] = {{0, 0}, {5, 8}, {10, 8}, {10, 15}, {22, 8}};
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        const uint32_t a = ours.pixels[size_t(p.y * 24 + p.x)];
        const uint32_t b = judged.pixels[size_t(p.y * 24 + p.x)];
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_NEAR(int(a >> shift & 0xff), int(b >> shift & 0xff), 1) << std::hex << a << " " << b;
    }
    // The left edge at 2.5 covers half of column 2.
    EXPECT_NEAR(int(ours.pixels[8 * 24 + 2] >> 24), 128, 2) << std::hex << ours.pixels[8 * 24 + 2];

    const std::string base = testing::TempDir() + "scene-" + std::to_string(getpid());
    ASSERT_TRUE(writeComparison(base, ours, judged, error)) << error;
    for (const char* suffix : {"-ours.png", "-cairo.png", "-difference.png"}) {
        uint32_t width = 0, height = 0;
        EXPECT_TRUE(readPngSize(base + suffix, width, height)) << suffix;
        EXPECT_EQ(width, 24u);
        EXPECT_EQ(height, 16u);
        std::remove((base + suffix).c_str());
    }
    EXPECT_FALSE(writeComparison("/nonexistent-folder/scene", ours, judged, error));
    EXPECT_NE(error.find("/nonexistent-folder/scene-ours.png"), std::string::npos) << error;
}

} // namespace
} // namespace scene
