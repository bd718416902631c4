/*
 * Checks how a platform turns what a driver and a player tell it into decisions. The string tests
 * call static parsers with fixed text and need no context. The fixture tests give a TestPlatform
 * the player made by makePlayer, change the surface that player describes, and read the change
 * flags, the antialiasing table or the detected extensions back. Tests that go through initialize
 * first need makeContext, and are skipped where EGL offers no context. Where a certain driver is
 * wanted, a GlApiWrapper built before initialize answers the queries in the driver's place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "host/eagl/EaglContext.h"
#include "player/gpu/GLPlatform.h"
#include "tests/host/GlApiWrapper.h"
#include "tests/player/core/PlayerFixture.h"
#include "tests/player/gpu/DescribingPlayer.h"
#include "tests/player/gpu/TableEntryPoints.h"

namespace coreplayer {
namespace {

// A platform over an OpenGL ES context of the test, when it has one; its
// entry points are the context's table's, looked up by name.
class TestPlatform : public GLPlatform {
public:
    using GLPlatform::GLPlatform;
    using GLPlatform::clearChangeFlags;
    // Counting takes the place of destroying, so a test can see that the platform asked for it
    // without a real window.
    void destroyWindowFramebuffer() override { ++windowFramebuffersDestroyed; }
    // Dereferences the context without a check, so a test must have called makeContext before
    // anything reaches GL through this platform.
    const host::GlApi& gl() override { return context->gl(); }
    bool releasePlatform() override
    {
        // The count tells a failed initialisation that let the platform go (1) from one that
        // succeeded or never got that far (0).
        ++releases;
        return true;
    }

    int32_t windowFramebuffersDestroyed = 0;
    int32_t releases = 0;
    // Null until makeContext succeeds. The platform shares ownership, so the context lives at
    // least as long as the platform using it.
    std::shared_ptr<host::EaglContext> context;
    std::vector<std::string> lookups;

protected:
    bool setupContext() override
    {
        host::GraphicsError error;
        // The null test comes first, so a platform without a context reports failure and leaves
        // the current context as it was.
        return context && host::EaglContext::setCurrent(context.get(), &error);
    }
    // Changes nothing, so the capabilities a test reads after initialize are those the base class
    // worked out by itself.
    bool applyPlatformCapabilities() override { return true; }
    Proc lookupEntryPoint(const char* name) override
    {
        // Recorded before the lookup, so a name the table does not have appears in the list as
        // well. Tests compare the whole list, which makes the order and number of lookups part of
        // what they check.
        lookups.emplace_back(name);
        return gputest::tableEntryPoint(gl(), name);
    }
};

// Gives every test a player whose description can be changed or withheld while the test runs.
class GLPlatformTest : public PlayerFixture {
protected:
    // The assignment yields the pointer it stores, so the fixture's player and describing are one
    // object. The second pointer keeps the derived type, through which tests reach the surface
    // member.
    CorePlayer* makePlayer() override { return describing = new DescribingPlayer(globals.get(), gc, nullptr); }

    // Differs from a default GLDrawableConfig in size, visibility and colour bits. The first check
    // after nothing was described therefore raises exactly those three flags.
    static GLDrawableConfig stageSurface()
    {
        GLDrawableConfig config;
        config.width = 750;
        config.height = 1334;
        config.visible = true;
        config.redBits = config.greenBits = config.blueBits = config.alphaBits = 8;
        return config;
    }

    // An OpenGL ES 2 context for the platform, current; false when EGL
    // makes none.
    bool makeContext(TestPlatform& platform)
    {
        host::GraphicsError error;
        // The error is dropped on purpose: callers need no more than the yes or no, and skip the
        // test on no.
        platform.context = host::EaglContext::create(host::EaglContext::Api::kGles2, &error);
        return platform.context != nullptr;
    }
    void TearDown() override
    {
        host::GraphicsError error;
        // Undone before the base fixture tears the player down. Platforms are locals of the test
        // bodies and have gone by now, so without this step the thread could enter the next test
        // with the old context still current.
        host::EaglContext::setCurrent(nullptr, &error);
        PlayerFixture::TearDown();
    }

    // Set by makePlayer and not owned here. Its surface starts empty, which makes
    // describeStageSurface answer false until a test fills it in.
    DescribingPlayer* describing = nullptr;
};

TEST(GLPlatformStringsTest, TheVersionIsTheDigitsAroundTheFirstDotBetweenDigits)
{
    // A dot counts when digits stand on both sides of it, and the first such dot decides. In
    // "OpenGL ES 3.0 build 1.2" that is 3.0, and the later 1.2 is ignored. In "v. 12.34" the dot
    // after the v has no digit before it and is passed over, then all digits on both sides are
    // taken, giving 12 and 34.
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
        // Starting from -1 shows that parseVersion writes both results even when it finds no
        // version or gets null. Starting from 0 would hide a result left untouched.
        int32_t major = -1;
        int32_t minor = -1;
        GLPlatform::parseVersion(c.text, major, minor);
        EXPECT_EQ(major, c.major) << (c.text ? c.text : "(null)");
        EXPECT_EQ(minor, c.minor) << (c.text ? c.text : "(null)");
    }
}

TEST(GLPlatformStringsTest, TheVendorIsClassifiedInAFixedOrder)
{
    // The second row matches two kinds and fixes their order: kNvidia is tried before kArm. Three
    // different vendor strings share kImagination, and both an unknown string and null end in
    // kOtherVendor.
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
    // The order of the suffixes decides, not the order in the list: the second row names the APPLE
    // form first and still answers kExt. A match must also cover a whole listed name.
    // "GL_XGL_EXT_discard_framebuffer" contains the wanted name but starts before it, and
    // "GL_EXT_discard" ends in the middle of a listed name, so both are absent.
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
    // A check that gets no description also gives up the window's framebuffer, once for the one
    // call made so far.
    EXPECT_EQ(platform.windowFramebuffersDestroyed, 1);

    describing->surface = stageSurface();
    // Going from no configuration to a described one replaces kNoConfiguration by the flags of
    // what differs. The flags stay set until clearChangeFlags, which is why the next check needs
    // that call first to come out as 0.
    EXPECT_EQ(platform.checkDrawableChange(), GLPlatform::kVisibilityChanged | GLPlatform::kFormatChanged
                                                   | GLPlatform::kSizeChanged);
    platform.clearChangeFlags();
    EXPECT_EQ(platform.checkDrawableChange(), 0u) << "the same description";

    // Its address alone is used, as a stage view that differs from the null one of stageSurface.
    int viewA = 0;
    // Each row changes one field and names the flag this must raise. The lambdas capture nothing,
    // so they convert to plain function pointers, and the view's address has to come in as an
    // argument. Two rows can share a flag: a forced change counts as a change of view, and a wish
    // for depth as a change of format. The last row raises no flag at all.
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
        // A new platform and a restored description for every row, since flags gather and the
        // previous row has altered the surface.
        TestPlatform fresh(player);
        describing->surface = stageSurface();
        // Takes stageSurface as the record to compare with. Clearing its flags afterwards leaves
        // just those of the row's own change for the next check.
        fresh.checkDrawableChange();
        fresh.clearChangeFlags();
        c.change(*describing->surface, &viewA);
        EXPECT_EQ(fresh.checkDrawableChange(), c.flags) << c.what;
        // The new description is stored whatever the flags say. The last row proves it: its flags
        // are 0, yet the drawable has the changed setting.
        EXPECT_EQ(fresh.drawable(), *describing->surface) << c.what;
    }
}

TEST_F(GLPlatformTest, SampleConfigurationsArePlacedByLevelAndRow)
{
    // The part of a GLSampleConfig that the table decides, comparable and short enough to write
    // out as a row.
    struct Entry {
        int32_t level;
        int32_t colour;
        int32_t coverage;
        int32_t supersampling;
        bool operator==(const Entry&) const = default;
    };
    using Row = std::vector<Entry>;
    // The configurations come in with level 0 and leave with the level they were placed at: 2
    // colour samples go to level 1, 3 or 4 to level 2. A level without a configuration of its own
    // repeats the entry below it, so the entry's level tells what is really reached. With 2 and 8
    // samples and a highest level of 2, the 8 is dropped and levels 2 and 3 both repeat {1, 2, 0,
    // 0}. With supersampling of empty levels, level 2 becomes {2, 2, 0, 4} instead.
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
        // These must be set before buildAntialiasTable, which decides by them. No context is
        // needed, since the configurations are handed in rather than asked of a driver.
        platform.capabilities().maxAntialiasLevel = c.maxLevel;
        platform.capabilities().multisampleAllowed[GLPlatform::kWindowRow] = c.windowMultisample;
        platform.capabilities().supersampleEmptyLevels = c.supersampleEmpty;
        platform.buildAntialiasTable(c.configs);
        // Both rows come from one build, so the case without multisampling on the window also
        // shows that the off-screen row is not affected by it.
        for (auto [row, expected] : {std::pair{GLPlatform::kOffscreenRow, &c.offscreen},
                                     std::pair{GLPlatform::kWindowRow, &c.window}}) {
            Row placed;
            for (int32_t level = 0; level < GLPlatform::kLevels; ++level) {
                const GLSampleConfig& entry = platform.antialiasEntry(level, row);
                // The order follows Entry, and the configuration's last member, a bool, is left
                // out of the comparison.
                placed.push_back({entry.level, entry.colourSamples, entry.coverageSamples, entry.supersampling});
            }
            EXPECT_EQ(placed, *expected) << c.what << ", row " << row;
        }
    }
}

TEST_F(GLPlatformTest, InitialisingReadsTheDriverOfTheContext)
{
    TestPlatform platform(player);
    if (!makeContext(platform))
        GTEST_SKIP() << "EGL makes no OpenGL ES 2 context";
    GLDrawableConfig description;
    // A width that is not the default, so that the comparison below can tell a cleared record from
    // one never written.
    description.width = 1;
    EXPECT_FALSE(platform.initialize(description)) << "no description";
    EXPECT_EQ(description, GLDrawableConfig()) << "the record is cleared";

    describing->surface = stageSurface();
    // Turns coverage off in the description. It is seen twice below: coverage is not allowed for
    // the window, and no entry point for it is looked up.
    describing->surface->coverageSampling = false;
    ASSERT_TRUE(platform.initialize(description));
    EXPECT_EQ(description, *describing->surface);
    EXPECT_EQ(platform.majorVersion(), 3) << "Mesa answers OpenGL ES 3.2 for version 2";
    EXPECT_EQ(platform.minorVersion(), 2);
    EXPECT_EQ(platform.vendor(), GLPlatform::kOtherVendor);
    EXPECT_GE(platform.maxTextureSize(), 2048);
    const GLPlatform::Extensions& e = platform.extensions();
    EXPECT_EQ(e.framebufferMultisample, GLPlatform::kCore);
    EXPECT_EQ(e.framebufferBlit, GLPlatform::kCore);
    EXPECT_EQ(e.discard, GLPlatform::kCore);
    EXPECT_EQ(e.bgraUpload, GLPlatform::kExt) << "Mesa lists the EXT form of the BGRA format";
    EXPECT_EQ(e.framebufferFetch, GLPlatform::kAbsent) << "only the NV form counts";
    EXPECT_TRUE(platform.capabilities().packedDepthStencil);
    EXPECT_FALSE(platform.capabilities().coverageAllowed[GLPlatform::kWindowRow]);
    // The comparison is exact, so one lookup more, or the same ones in another order, fails too.
    const std::vector<std::string> lookups = {"glRenderbufferStorageMultisample", "glBlitFramebuffer",
                                              "glInvalidateFramebuffer"};
    EXPECT_EQ(platform.lookups, lookups) << "core entries by their bare names; no coverage";
    // Configuration 0 is the one without multisampling and the counts follow upwards from 2. The
    // 2-sample one then has to appear at level 1 of the table.
    ASSERT_GE(platform.sampleConfigs().size(), 2u);
    EXPECT_EQ(platform.sampleConfigs()[0].colourSamples, 0);
    EXPECT_EQ(platform.sampleConfigs()[1].colourSamples, 2);
    EXPECT_EQ(platform.antialiasEntry(1, GLPlatform::kOffscreenRow).colourSamples, 2);
    // Still 0 after both calls, so the earlier refusal for want of a description did not release
    // the platform either.
    EXPECT_EQ(platform.releases, 0);
}

TEST_F(GLPlatformTest, TheRendererIsToldWhatThePlatformPrefers)
{
    // The four combinations show that the two answers do not depend on each other. The platform
    // has no context here, so rendererCapabilities must work from the capability record without
    // touching GL.
    for (bool sixteen : {false, true}) {
        for (bool packed : {false, true}) {
            TestPlatform platform(player);
            platform.capabilities().prefer16BitColour = sixteen;
            platform.capabilities().packedDepthStencil = packed;
            const GLRendererHost::Capabilities answer = platform.rendererCapabilities();
            EXPECT_EQ(answer.prefer16BitTextures, sixteen);
            EXPECT_EQ(answer.stencilBuffer, packed);
        }
    }
}

TEST_F(GLPlatformTest, TheDriverStringsDecideWhatIsDetected)
{
    const char* es2 = "OpenGL ES 2.0 Apple";
    // The rows that fail to initialise carry zeros in the result columns, which are not compared.
    // Their empty lookup lists are: a platform that gives up has not asked for an entry point. In
    // the other rows the suffix found also decides the name looked up, such as kExt for
    // glRenderbufferStorageMultisampleEXT.
    const struct {
        const char* what;
        const char* version;
        const char* vendor;
        const char* extensions;
        bool initialises;
        int32_t major;
        int32_t multisample;
        int32_t blit;
        int32_t discard;
        bool packed;
        int32_t bgraUpload;
        std::vector<std::string> lookups;
    } cases[] = {
        {"no extension list", "OpenGL ES 3.0", "ARM", nullptr, false, 0, 0, 0, 0, false, 0, {}},
        {"no framebuffer objects before version 2", "OpenGL ES-CM 1.1", "ARM", "GL_OES_rgb8_rgba8", false, 0, 0, 0,
         0, false, 0, {}},
        {"version 2 counts framebuffer objects as core", es2, "Imagination Technologies",
         "GL_APPLE_framebuffer_multisample GL_EXT_discard_framebuffer GL_OES_packed_depth_stencil", true, 2,
         GLPlatform::kApple, GLPlatform::kAbsent, GLPlatform::kExt, true, GLPlatform::kAbsent,
         {"glRenderbufferStorageMultisampleAPPLE", "glResolveMultisampleFramebufferAPPLE",
          "glDiscardFramebufferEXT"}},
        {"EXT is probed before APPLE", es2, "ARM",
         "GL_APPLE_framebuffer_multisample GL_EXT_framebuffer_multisample GL_NV_framebuffer_blit", true, 2,
         GLPlatform::kExt, GLPlatform::kNv, GLPlatform::kAbsent, false, GLPlatform::kAbsent,
         {"glRenderbufferStorageMultisampleEXT", "glBlitFramebufferNV"}},
        {"a name that only begins a listed one is absent", es2, "ARM",
         "GL_EXT_framebuffer_multisample_blit_scaled GL_OES_packed_depth_stencil_foo", true, 2, GLPlatform::kAbsent,
         GLPlatform::kAbsent, GLPlatform::kAbsent, false, GLPlatform::kAbsent, {}},
        {"from version 3 the core entries, discarding by invalidation", "OpenGL ES 3.0", "ARM",
         "GL_EXT_discard_framebuffer", true, 3, GLPlatform::kCore, GLPlatform::kCore, GLPlatform::kCore, true,
         GLPlatform::kAbsent,
         {"glRenderbufferStorageMultisample", "glBlitFramebuffer", "glInvalidateFramebuffer"}},
        {"BGRA uploads by the texture format", es2, "ARM", "GL_APPLE_texture_format_BGRA8888", true, 2,
         GLPlatform::kAbsent, GLPlatform::kAbsent, GLPlatform::kAbsent, false, GLPlatform::kApple, {}},
        {"s3tc updates turn BGRA off", es2, "ARM",
         "GL_EXT_bgra GL_APPLE_texture_format_BGRA8888 GL_NV_texture_compression_s3tc_update", true, 2,
         GLPlatform::kAbsent, GLPlatform::kAbsent, GLPlatform::kAbsent, false, GLPlatform::kAbsent, {}},
    };
    for (const auto& c : cases) {
        TestPlatform platform(player);
        if (!makeContext(platform))
            GTEST_SKIP() << "EGL makes no OpenGL ES 2 context";
        describing->surface = stageSurface();
        // In place before initialize reads the strings. It is declared after the platform and so
        // destroyed before it, while the context it refers to still exists.
        host::GlApiWrapper wrapper(*platform.context);
        wrapper.answerString(GL_VERSION, c.version);
        wrapper.answerString(GL_VENDOR, c.vendor);
        // Null is passed on as the answer here, which makes the first row a driver without an
        // extension list. Tests that want the driver's own string make no such call.
        wrapper.answerString(GL_EXTENSIONS, c.extensions);
        GLDrawableConfig description;
        EXPECT_EQ(platform.initialize(description), c.initialises) << c.what;
        // A failure after the context was set up releases the platform exactly once.
        EXPECT_EQ(platform.releases, c.initialises ? 0 : 1) << c.what;
        EXPECT_EQ(platform.lookups, c.lookups) << c.what;
        if (!c.initialises)
            continue;
        const GLPlatform::Extensions& e = platform.extensions();
        EXPECT_EQ(platform.majorVersion(), c.major) << c.what;
        EXPECT_EQ(e.framebufferObject, GLPlatform::kCore) << c.what;
        EXPECT_EQ(e.framebufferMultisample, c.multisample) << c.what;
        EXPECT_EQ(e.framebufferBlit, c.blit) << c.what;
        EXPECT_EQ(e.discard, c.discard) << c.what;
        EXPECT_EQ(platform.capabilities().packedDepthStencil, c.packed) << c.what;
        EXPECT_EQ(e.bgraUpload, c.bgraUpload) << c.what;
        EXPECT_EQ(platform.capabilities().bgraUpload, c.bgraUpload != GLPlatform::kAbsent) << c.what;
        // The last row needs this: its list names GL_EXT_bgra, yet the s3tc update extension turns
        // that off together with the uploads.
        if (c.bgraUpload == GLPlatform::kAbsent) {
            EXPECT_EQ(e.bgra, GLPlatform::kAbsent) << c.what;
        }
    }
}

// Mesa takes every count up to its maximum (rounding them up to the one it
// has); a driver refusing one leaves it out, through either entry.
TEST_F(GLPlatformTest, SampleCountsTheDriverRefusesAreLeftOut)
{
    // The third row reports version 2 with the APPLE extension, because a version 3 driver would
    // be used through its core entry whatever its extensions are.
    const struct {
        const char* what;
        const char* extensions;
        std::vector<GLsizei> refused;
    } cases[] = {
        {"Mesa", nullptr, {}},
        {"3 refused", nullptr, {3}},
        {"3 refused through the APPLE entry", "GL_APPLE_framebuffer_multisample", {3}},
        {"every count refused", nullptr, {2, 3, 4, 5, 6, 7, 8}},
    };
    for (const auto& c : cases) {
        TestPlatform platform(player);
        if (!makeContext(platform))
            GTEST_SKIP() << "EGL makes no OpenGL ES 2 context";
        describing->surface = stageSurface();
        host::GraphicsError error;
        // glGetIntegerv answers for the current context, and initialize, which would make it
        // current, has not run yet.
        ASSERT_TRUE(host::EaglContext::setCurrent(platform.context.get(), &error));
        GLint maxSamples = 0;
        platform.context->loadedGl().glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // With at least 4, refusing 3 leaves a gap between 2 and 4. The test then shows that the
        // search goes on after a refusal instead of stopping there.
        if (maxSamples < 4)
            GTEST_SKIP() << "the driver has fewer than 4 samples";
        host::GlApiWrapper wrapper(*platform.context);
        if (c.extensions) {
            wrapper.answerString(GL_VERSION, "OpenGL ES 2.0");
            wrapper.answerString(GL_EXTENSIONS, c.extensions);
        }
        for (GLsizei samples : c.refused)
            wrapper.refuseSamples(samples);
        GLDrawableConfig description;
        ASSERT_TRUE(platform.initialize(description)) << c.what;
        // 0 stands for no multisampling and is expected even when every other count is refused. A
        // count of 1 is not listed, so the loop starts at 2. With a maximum of 4 and 3 refused,
        // the list is 0, 2, 4.
        std::vector<int32_t> counts = {0};
        for (GLint samples = 2; samples <= maxSamples; ++samples) {
            if (std::find(c.refused.begin(), c.refused.end(), samples) == c.refused.end())
                counts.push_back(samples);
        }
        std::vector<int32_t> found;
        for (const GLSampleConfig& config : platform.sampleConfigs())
            found.push_back(config.colourSamples);
        EXPECT_EQ(found, counts) << c.what;
    }
}

} // namespace
} // namespace coreplayer
