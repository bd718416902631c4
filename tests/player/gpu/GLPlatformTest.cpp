#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "player/gpu/GLPlatform.h"
#include "tests/player/core/PlayerFixture.h"

namespace coreplayer {
namespace {

// A player whose stage surface the test describes, or cannot.
class DescribingPlayer : public CorePlayer {
public:
    using CorePlayer::CorePlayer;
    bool describeStageSurface(GLDrawableConfig& config) override
    {
        if (!surface)
            return false;
        config = *surface;
        return true;
    }

    std::optional<GLDrawableConfig> surface;
};

class TestPlatform : public GLPlatform {
public:
    using GLPlatform::GLPlatform;
    using GLPlatform::clearChangeFlags;
    void destroyWindowFramebuffer() override { ++windowFramebuffersDestroyed; }

    int32_t windowFramebuffersDestroyed = 0;
};

class GLPlatformTest : public PlayerFixture {
protected:
    CorePlayer* makePlayer() override { return describing = new DescribingPlayer(globals.get(), gc, nullptr); }

    static GLDrawableConfig stageSurface()
    {
        GLDrawableConfig config;
        config.width = 750;
        config.height = 1334;
        config.visible = true;
        config.redBits = config.greenBits = config.blueBits = config.alphaBits = 8;
        return config;
    }

    DescribingPlayer* describing = nullptr;
};

TEST(GLPlatformStringsTest, TheVersionIsTheDigitsAroundTheFirstDotBetweenDigits)
{
    const struct {
        const char* text;
        int32_t major;
        int32_t minor;
    } cases[] = {
        {"OpenGL ES 2.0 Apple A7", 2, 0},
        {"OpenGL ES 3.0 build 1.2", 3, 0},
        {"OpenGL ES 3.2 Mesa 22.3.6", 3, 2},
        {"OpenGL ES-CM 1.1 Mesa", 1, 1},
        {"v. 12.34", 12, 34},
        {"no dot between digits.", 0, 0},
        {"", 0, 0},
        {nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        int32_t major = -1;
        int32_t minor = -1;
        GLPlatform::parseVersion(c.text, major, minor);
        EXPECT_EQ(major, c.major) << (c.text ? c.text : "(null)");
        EXPECT_EQ(minor, c.minor) << (c.text ? c.text : "(null)");
    }
}

TEST(GLPlatformStringsTest, TheVendorIsClassifiedInAFixedOrder)
{
    const struct {
        const char* vendor;
        GLPlatform::Vendor kind;
    } cases[] = {
        {"NVIDIA Corporation", GLPlatform::kNvidia},
        {"ARM and NVIDIA", GLPlatform::kNvidia},
        {"Qualcomm", GLPlatform::kQualcomm},
        {"Imagination Technologies", GLPlatform::kImagination},
        {"Apple Computer, Inc.", GLPlatform::kImagination},
        {"QNX Software Systems", GLPlatform::kImagination},
        {"ARM", GLPlatform::kArm},
        {"Mesa/X.org", GLPlatform::kOtherVendor},
        {nullptr, GLPlatform::kOtherVendor},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GLPlatform::vendorOf(c.vendor), c.kind) << (c.vendor ? c.vendor : "(null)");
}

TEST(GLPlatformStringsTest, AnExtensionIsFoundWithTheFirstSuffixThatListsItWhole)
{
    const struct {
        const char* extensions;
        const char* name;
        GLPlatform::Suffix suffix;
    } cases[] = {
        {"GL_APPLE_framebuffer_multisample GL_OES_rgb8_rgba8", "framebuffer_multisample", GLPlatform::kApple},
        {"GL_APPLE_framebuffer_multisample GL_EXT_framebuffer_multisample", "framebuffer_multisample",
         GLPlatform::kExt},
        {"GL_OES_packed_depth_stencil", "packed_depth_stencil", GLPlatform::kOes},
        {"GL_NV_framebuffer_multisample_coverage", "framebuffer_multisample", GLPlatform::kAbsent},
        {"GL_NV_framebuffer_multisample_coverage", "framebuffer_multisample_coverage", GLPlatform::kNv},
        {"GL_XGL_EXT_discard_framebuffer", "discard_framebuffer", GLPlatform::kAbsent},
        {"GL_EXT_discard_framebuffer", "discard", GLPlatform::kAbsent},
        {"", "bgra", GLPlatform::kAbsent},
        {nullptr, "bgra", GLPlatform::kAbsent},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GLPlatform::findExtension(c.extensions, c.name), c.suffix)
            << (c.extensions ? c.extensions : "(null)") << " / " << c.name;
}

TEST_F(GLPlatformTest, ChangesOfTheDrawableGatherUntilCleared)
{
    TestPlatform platform(player);
    EXPECT_EQ(platform.changeFlags(), GLPlatform::kNoConfiguration) << "nothing described yet";
    EXPECT_EQ(platform.checkDrawableChange(), GLPlatform::kNoConfiguration);
    EXPECT_EQ(platform.windowFramebuffersDestroyed, 1);

    describing->surface = stageSurface();
    EXPECT_EQ(platform.checkDrawableChange(), GLPlatform::kVisibilityChanged | GLPlatform::kFormatChanged
                                                   | GLPlatform::kSizeChanged);
    platform.clearChangeFlags();
    EXPECT_EQ(platform.checkDrawableChange(), 0u) << "the same description";

    int viewA = 0;
    const struct {
        const char* what;
        void (*change)(GLDrawableConfig&, const void*);
        uint32_t flags;
    } cases[] = {
        {"origin", [](GLDrawableConfig& c, const void*) { c.origin = 4; }, GLPlatform::kOriginChanged},
        {"view", [](GLDrawableConfig& c, const void* v) { c.stageView = v; }, GLPlatform::kViewChanged},
        {"forced", [](GLDrawableConfig& c, const void*) { c.forcedChange = true; }, GLPlatform::kViewChanged},
        {"hidden", [](GLDrawableConfig& c, const void*) { c.visible = false; }, GLPlatform::kVisibilityChanged},
        {"full screen", [](GLDrawableConfig& c, const void*) { c.fullScreen = true; },
         GLPlatform::kFullScreenChanged},
        {"colour bits", [](GLDrawableConfig& c, const void*) { c.greenBits = 6; }, GLPlatform::kFormatChanged},
        {"gpu wishes", [](GLDrawableConfig& c, const void*) { c.depthWanted = true; }, GLPlatform::kFormatChanged},
        {"size", [](GLDrawableConfig& c, const void*) { c.height = 750; }, GLPlatform::kSizeChanged},
        {"depth and stencil setting", [](GLDrawableConfig& c, const void*) { c.depthAndStencil = true; }, 0},
    };
    for (const auto& c : cases) {
        TestPlatform fresh(player);
        describing->surface = stageSurface();
        fresh.checkDrawableChange();
        fresh.clearChangeFlags();
        c.change(*describing->surface, &viewA);
        EXPECT_EQ(fresh.checkDrawableChange(), c.flags) << c.what;
        EXPECT_EQ(fresh.drawable(), *describing->surface) << c.what;
    }
}

TEST_F(GLPlatformTest, SampleConfigurationsArePlacedByLevelAndRow)
{
    struct Entry {
        int32_t level;
        int32_t colour;
        int32_t coverage;
        int32_t supersampling;
        bool operator==(const Entry&) const = default;
    };
    using Row = std::vector<Entry>;
    const struct {
        const char* what;
        std::vector<GLSampleConfig> configs;
        int32_t maxLevel;
        bool windowMultisample;
        bool supersampleEmpty;
        Row offscreen;
        Row window;
    } cases[] = {
        {"2 and 4 samples, highest level 2",
         {{0, 0, 0, 0, false}, {0, 2, 0, 0, false}, {0, 4, 0, 0, false}},
         2, true, false,
         {{0, 0, 0, 0}, {1, 2, 0, 0}, {2, 4, 0, 0}, {2, 4, 0, 0}},
         {{0, 0, 0, 0}, {1, 2, 0, 0}, {2, 4, 0, 0}, {2, 4, 0, 0}}},
        {"8 samples are above the highest level",
         {{0, 2, 0, 0, false}, {0, 8, 0, 0, false}},
         2, true, false,
         {{0, 0, 0, 0}, {1, 2, 0, 0}, {1, 2, 0, 0}, {1, 2, 0, 0}},
         {{0, 0, 0, 0}, {1, 2, 0, 0}, {1, 2, 0, 0}, {1, 2, 0, 0}}},
        {"no multisampling on the window",
         {{0, 2, 0, 0, false}, {0, 4, 0, 0, false}},
         2, false, false,
         {{0, 0, 0, 0}, {1, 2, 0, 0}, {2, 4, 0, 0}, {2, 4, 0, 0}},
         {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        {"empty levels supersampled",
         {{0, 2, 0, 0, false}},
         2, true, true,
         {{0, 0, 0, 0}, {1, 2, 0, 0}, {2, 2, 0, 4}, {2, 2, 0, 4}},
         {{0, 0, 0, 0}, {1, 2, 0, 0}, {2, 2, 0, 4}, {2, 2, 0, 4}}},
        {"a multisampled entry stays over a coverage-only one",
         {{0, 2, 4, 0, false}, {0, 1, 4, 0, false}},
         2, true, false,
         {{0, 0, 0, 0}, {1, 2, 4, 0}, {1, 2, 4, 0}, {1, 2, 4, 0}},
         {{0, 0, 0, 0}, {1, 2, 4, 0}, {1, 2, 4, 0}, {1, 2, 4, 0}}},
        {"coverage not below the colour samples: fewer colour samples win",
         {{0, 4, 4, 0, false}, {0, 3, 4, 0, false}},
         2, true, false,
         {{0, 0, 0, 0}, {0, 0, 0, 0}, {2, 3, 4, 0}, {2, 3, 4, 0}},
         {{0, 0, 0, 0}, {0, 0, 0, 0}, {2, 3, 4, 0}, {2, 3, 4, 0}}},
        {"more coverage wins",
         {{0, 2, 2, 0, false}, {0, 2, 4, 0, false}},
         1, true, false,
         {{0, 0, 0, 0}, {1, 2, 4, 0}, {1, 2, 4, 0}, {1, 2, 4, 0}},
         {{0, 0, 0, 0}, {1, 2, 4, 0}, {1, 2, 4, 0}, {1, 2, 4, 0}}},
    };
    for (const auto& c : cases) {
        TestPlatform platform(player);
        platform.capabilities().maxAntialiasLevel = c.maxLevel;
        platform.capabilities().multisampleAllowed[GLPlatform::kWindowRow] = c.windowMultisample;
        platform.capabilities().supersampleEmptyLevels = c.supersampleEmpty;
        platform.buildAntialiasTable(c.configs);
        for (auto [row, expected] : {std::pair{GLPlatform::kOffscreenRow, &c.offscreen},
                                     std::pair{GLPlatform::kWindowRow, &c.window}}) {
            Row placed;
            for (int32_t level = 0; level < GLPlatform::kLevels; ++level) {
                const GLSampleConfig& entry = platform.antialiasEntry(level, row);
                placed.push_back({entry.level, entry.colourSamples, entry.coverageSamples, entry.supersampling});
            }
            EXPECT_EQ(placed, *expected) << c.what << ", row " << row;
        }
    }
}

} // namespace
} // namespace coreplayer
