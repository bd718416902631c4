// The renderer object: frames over dirty rectangles (what they take, limit
// and clear), super-sampling, the texture list, its format answers and the
// GL state it resets, against recording halves and display context on
// Mesa's OpenGL ES.

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <memory>
#include <string>
#include <vector>

#include "player/gpu/renderer/GLRenderer.h"
#include "player/gpu/renderer/OffscreenPool.h"
#include "player/render/bitmap/GPUTextureSource.h"
#include "tests/player/gpu/glsl/GlslContextFixture.h"
#include "tests/player/gpu/renderer/RendererDoubles.h"

namespace coreplayer {
namespace {

using Log = std::vector<std::string>;

class GLRendererTest : public GlslContextFixture {
protected:
    GLRenderer& make()
    {
        renderer = std::make_unique<GLRenderer>(display, parts);
        EXPECT_TRUE(renderer->initialize());
        return *renderer;
    }
    void TearDown() override
    {
        renderer.reset();
        GlslContextFixture::TearDown();
    }

    Log log;
    RecordingLayer layer{100, 80, log};
    RecordingRendererHost display{*this, log};
    RecordingRendererParts parts{log};
    std::unique_ptr<GLRenderer> renderer;
};

constexpr uint32_t kColour = 0xff336699;

TEST_F(GLRendererTest, AFrameWhoseRectanglesAreAllEmptyTakesNothing)
{
    display.layer = &layer;
    GLRenderer& r = make();
    const SRECT empty[2];
    EXPECT_FALSE(r.beginFrameAndClear(empty, 2, kColour));
    EXPECT_FALSE(r.beginFrame(empty[0], false));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(r.inFrame());
}

TEST_F(GLRendererTest, FramesLimitAndClearWhatTheirRectanglesCover)
{
    struct Case {
        const char* name;
        std::vector<SRECT> rects;
        bool clearing;
        bool preserveDepth;
        bool stencilBuffer;
        bool direct;
        Log begun;
        Log ended;
    };
    const std::vector<Case> cases = {
        {"one rectangle: a scissor and a plain clear",
         {{10, 50, 20, 60}},
         true,
         false,
         true,
         false,
         {"lock 1", "attach 0", "push", "scissor 10 50 20 60", "depthClear 1", "stencilClear 255",
          "clear " + std::to_string(kColour)},
         {"pop", "finish", "unlock"}},
        {"the whole layer, depth kept: neither scissor nor clears",
         {{0, 100, 0, 80}},
         false,
         true,
         true,
         false,
         {"lock 1", "attach 0", "push"},
         {"pop", "finish", "unlock"}},
        {"three rectangles: a mask over their union written with the colour",
         {{0, 10, 0, 10}, SRECT{}, {20, 30, 0, 10}, {40, 50, 30, 40}},
         true,
         false,
         false,
         false,
         {"lock 1", "attach 0", "push", "scissor 0 50 0 40", "depthClear 1", "maskColorWrite 1",
          "beginMask 0 50 0 40",
          "fill " + std::to_string(kColour) + " [0 10 0 10] [20 30 0 10] [40 50 30 40]", "endMaskShape"},
         {"endMask", "pop", "finish", "unlock"}},
        {"a layer the context clears: the direct clear only",
         {{10, 50, 20, 60}, {60, 70, 20, 30}},
         true,
         false,
         true,
         true,
         {"lock 1", "attach 0", "push",
          "clearBuffers 11 255 " + std::to_string(0x33 / 255.0f) + " " + std::to_string(0x66 / 255.0f) + " " +
              std::to_string(0x99 / 255.0f) + " " + std::to_string(1.0f) + " " + std::to_string(1.0f)},
         {"pop", "finish", "unlock"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layer.direct = c.direct;
        display.layer = &layer;
        display.capabilities.stencilBuffer = c.stencilBuffer;
        display.capabilities.directClear = true;
        GLRenderer& r = make();
        log.clear();
        bool begun = c.clearing ? r.beginFrameAndClear(c.rects.data(), int32_t(c.rects.size()), kColour)
                                : r.beginFrame(c.rects[0], c.preserveDepth);
        ASSERT_TRUE(begun);
        EXPECT_TRUE(r.inFrame());
        EXPECT_EQ(log, c.begun);
        log.clear();
        r.endFrame();
        EXPECT_EQ(log, c.ended);
        EXPECT_FALSE(r.inFrame());
    }
}

TEST_F(GLRendererTest, AFrameThatCannotDrawGivesTheLockBack)
{
    GLRenderer& r = make();
    const SRECT rect{0, 10, 0, 10};
    EXPECT_FALSE(r.beginFrame(rect, false));
    EXPECT_EQ(log, (Log{"lock 1", "unlock"}));

    log.clear();
    display.layer = &layer;
    parts.bindable = false;
    EXPECT_FALSE(r.beginFrame(rect, false));
    EXPECT_EQ(log, (Log{"lock 1", "attach 0", "push", "unlock"}));

    log.clear();
    parts.bindable = true;
    parts.fillable = false;
    const SRECT rects[2] = {{0, 10, 0, 10}, {20, 30, 0, 10}};
    EXPECT_FALSE(r.beginFrameAndClear(rects, 2, kColour));
    EXPECT_FALSE(r.inFrame());
    EXPECT_EQ(Log(log.end() - 5, log.end()), (Log{"endMaskShape", "endMask", "pop", "finish", "unlock"}));
}

TEST_F(GLRendererTest, TheFrameKeepsItsRectanglesInTheTargetsRows)
{
    display.layer = &layer;
    GLRenderer& r = make();
    const SRECT rects[2] = {{10, 50, 0, 30}, {0, 100, 70, 80}};
    for (bool flip : {true, false}) {
        r.setFlipY(flip);
        ASSERT_TRUE(r.beginFrameAndClear(rects, 2, kColour));
        ASSERT_EQ(r.clipRectCount(), 2);
        EXPECT_EQ(rectText(r.clipRects()[0]), flip ? "10 50 50 80" : "10 50 0 30");
        EXPECT_EQ(rectText(r.clipRects()[1]), flip ? "0 100 0 10" : "0 100 70 80");
        r.endFrame();
    }
}

TEST_F(GLRendererTest, ASharedContextIsMarkedDirtyAtTheFramesFirstLayer)
{
    display.layer = &layer;
    display.capabilities.sharedState = true;
    GLRenderer& r = make();
    ASSERT_TRUE(r.beginFrame(SRECT{0, 100, 0, 80}, true));
    EXPECT_EQ(log, (Log{"lock 1", "dirty", "attach 0", "push"}));
    r.endFrame();
}

TEST_F(GLRendererTest, SuperSamplingGivesTheShiftAndTheCappedLevel)
{
    struct Case {
        int32_t factor;
        int32_t highestLevel;
        int32_t shift;
        int32_t level;
    };
    const Case cases[] = {{4, 2, 2, 2}, {4, 1, 2, 1}, {1, 2, 0, 0}, {0, 2, 0, 0},
                          {2, 2, 1, 1}, {3, 2, 1, 2}, {8, 2, 3, 2}, {16, 0, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        display.capabilities.maxAntiAliasLevel = c.highestLevel;
        GLRenderer& r = make();
        log.clear();
        r.setSuperSampling(c.factor);
        EXPECT_EQ(r.superSampling(), c.factor);
        EXPECT_EQ(r.superSamplingShift(), c.shift);
        EXPECT_EQ(r.antiAliasLevel(), c.level);
        EXPECT_EQ(log, (Log{"antiAlias " + std::to_string(c.factor)}));
    }
}

// A texture source that says when it is told to let its texture go, and
// may leave the renderer's list while it is told.
class ListedSource : public GPUTextureSource {
public:
    ListedSource(const char* name, Log& log) : m_name(name), m_log(log) {}
    void releaseTexture(IGPURenderInterface* renderer, bool keep) override
    {
        m_log.push_back(std::string("release ") + m_name + (renderer ? " by renderer" : " alone") +
                        (keep ? " kept" : ""));
        if (leaveWhenReleased && renderer)
            renderer->unregisterTexture(this);
    }
    int32_t textureWidth() const override { return 1; }
    int32_t textureHeight() const override { return 1; }

    bool leaveWhenReleased = false;

private:
    const char* m_name;
    Log& m_log;
};

TEST_F(GLRendererTest, RegisteredSourcesReleaseLastFirstOncePerRegistration)
{
    ListedSource a("a", log), b("b", log), c("c", log);
    GLRenderer& r = make();
    r.registerTexture(&a);
    r.registerTexture(&b);
    r.registerTexture(&a);
    r.registerTexture(&c);
    r.unregisterTexture(&b);
    EXPECT_TRUE(r.isTextureRegistered(&a));
    EXPECT_FALSE(r.isTextureRegistered(&b));
    c.leaveWhenReleased = true;

    log.clear();
    r.releaseResources();
    EXPECT_EQ(log, (Log{"forgetDrawState", "release c by renderer", "release a by renderer"}));
    EXPECT_FALSE(r.isTextureRegistered(&c));

    log.clear();
    renderer.reset();
    EXPECT_EQ(log, (Log{"forgetDrawState", "release a alone"}));
}

TEST_F(GLRendererTest, InitializeAdjustsTheFormatsAndReadsTheTextureSize)
{
    for (bool bgra : {false, true}) {
        display.capabilities.bgraTextures = bgra;
        display.capabilities.maxTextureSize = 2048;
        GLRenderer& r = make();
        EXPECT_EQ(r.formatNeedsSwizzle(11), !bgra);
        EXPECT_EQ(r.textureFormats().row(11).format, bgra ? TextureFormatTable::kBgraExt : uint32_t(GL_RGBA));
        int32_t width = 4096, height = 100;
        r.clampTextureSize(width, height);
        EXPECT_EQ(width, 2048);
        EXPECT_EQ(height, 100);
    }
}

TEST_F(GLRendererTest, ResetStateLeavesBlendingOffAndNoBuffersBound)
{
    GLRenderer& r = make();
    const host::GlApi& api = gl();
    GLuint buffers[2];
    api.glGenBuffers(2, buffers);
    api.glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    api.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    api.glEnable(GL_BLEND);
    api.glBlendFunc(GL_ZERO, GL_ONE);

    r.resetState();
    GLint value = -1;
    EXPECT_FALSE(api.glIsEnabled(GL_BLEND));
    api.glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(value, GL_ONE);
    api.glGetIntegerv(GL_BLEND_DST_ALPHA, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    api.glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(value, 0);
    api.glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(log, (Log{"forgetDrawState"}));
    api.glDeleteBuffers(2, buffers);
}

struct PooledTarget {
    int32_t width;
    int32_t height;
    int32_t framebufferWidth() const { return width; }
    int32_t framebufferHeight() const { return height; }
};

TEST(OffscreenPoolTest, TheTargetThatWastesLeastIsTakenAndTheLastFillsItsPlace)
{
    struct Case {
        int32_t width;
        int32_t height;
        int32_t takenWidth; // 0: none fits
        std::vector<int32_t> left;
    };
    const Case cases[] = {
        {90, 90, 100, {50, 300}},
        {200, 200, 300, {100, 50}},
        {100, 100, 100, {50, 300}},
        {20, 20, 50, {100, 300}},
        {20000, 20000, 0, {100, 300, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        OffscreenPool<PooledTarget> pool;
        for (int32_t side : {100, 300, 50})
            pool.give(std::make_unique<PooledTarget>(PooledTarget{side, side}));
        std::unique_ptr<PooledTarget> taken = pool.takeBestFit(c.width, c.height);
        EXPECT_EQ(taken ? taken->width : 0, c.takenWidth);
        std::vector<int32_t> left;
        for (size_t i = 0; i < pool.size(); ++i)
            left.push_back(pool.at(i).width);
        EXPECT_EQ(left, c.left);
    }
    OffscreenPool<PooledTarget> empty;
    EXPECT_EQ(empty.takeBestFit(1, 1), nullptr);
}

} // namespace
} // namespace coreplayer
