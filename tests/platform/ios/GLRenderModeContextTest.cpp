// The gpu and direct render modes' display contexts over the phone's
// platform object on Mesa: the gpu context's renderer, screen bitmap, GPU
// bitmaps and scratch texture; the direct context's back buffer and what
// its present blits onto the screen.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "host/eagl/EaglContext.h"
#include "platform/ios/GLBackBufferBitmap.h"
#include "platform/ios/GLDirectDisplayContext.h"
#include "platform/ios/GLGpuDisplayContext.h"
#include "platform/ios/GLLayerBitmap.h"
#include "platform/ios/gl/EAGLPlatform.h"
#include "player/gpu/GpuRenderer.h"
#include "player/gpu/renderer/GLRenderer.h"
#include "tests/host/GlApiWrapper.h"
#include "tests/platform/ios/GLStageDoubles.h"
#include "tests/player/core/PlayerFixture.h"

namespace vyr::render_mode_test {
namespace {

using coreplayer::PlatformBitmap;
using coreplayer::SRECT;
using gl_stage::StageHost;
using gl_stage::StagePlayer;

// Drives the gpu and direct display contexts through set-up, resizing, bitmap creation and
// presenting, and checks them by counting GL calls and by reading the frames that reach the
// layer's sink. The fixture holds the player, the EAGL context and layer, and at most one
// call-counting wrapper at a time. A test sets the stage's surface first, then makes a context,
// and wraps GL last, so that the calls of set-up stay out of the counts. Tests that loop over
// cases drop the wrapper and, where state would carry over, the context before the next case.
constexpr int32_t kWidth = 48;
constexpr int32_t kHeight = 32;
constexpr uint32_t kBackground = 0x336699;

// Copies each presented frame, so a test can look at the pixels after the present has returned.
// Only the latest frame is kept, while the count runs on over all of them.
class PresentedFrames : public host::EaglFrameSink {
public:
    void frameReady(const uint32_t* pixels, int32_t width, int32_t height) override
    {
        last.assign(pixels, pixels + size_t(width) * size_t(height));
        this->width = width;
        ++count;
    }
    // Rows follow each other without padding, row 0 being the top of the stage. There is no range
    // check, so a frame must have arrived and x and y must lie inside it.
    uint32_t at(int32_t x, int32_t y) const { return last[size_t(y) * size_t(width) + size_t(x)]; }

    std::vector<uint32_t> last;
    int32_t width = 0;
    int32_t count = 0;
};

// A renderer whose initialisation fails; the makes are counted.
class RefusingRenderer : public coreplayer::GLRenderer {
public:
    using GLRenderer::GLRenderer;
    bool initialize() override { return false; }
};

// Replaces the factory method, so every attempt to create a renderer passes through the counter
// and ends in a renderer that fails to initialise.
class RefusingGpuContext : public GLGpuDisplayContext {
public:
    using GLGpuDisplayContext::GLGpuDisplayContext;
    int32_t made = 0;

protected:
    std::unique_ptr<coreplayer::GLRenderer> makeRenderer() override
    {
        ++made;
        return std::make_unique<RefusingRenderer>(*this);
    }
};

// Hands the direct context whatever the test last stored, so the fields can be changed between two
// presents of the same context. The content starts as the empty rectangle; a test that wants
// letterboxing sets its own.
class Frame : public GLDirectDisplayContext::FrameSource {
public:
    std::vector<SRECT> dirtyRects() override { return dirty; }
    SRECT fullScreenContent() override { return content; }

    std::vector<SRECT> dirty;
    SRECT content{coreplayer::DisplayContext::kEmptyRectMarker, 0, 0, 0};
};

class GLRenderModeContextTest : public coreplayer::PlayerFixture {
protected:
    // Keeps a typed pointer to the player it returns, through which the tests reach the surface
    // configuration.
    coreplayer::CorePlayer* makePlayer() override { return stage = new StagePlayer(globals.get(), gc, nullptr); }
    void SetUp() override
    {
        // The base set-up comes first because the code below writes to the stage, which is null
        // until makePlayer has run.
        PlayerFixture::SetUp();
        host.background = kBackground;
        host::GraphicsError error;
        surfaces.context = host::EaglContext::create(host::EaglContext::Api::kGles2, &error);
        // Skipping here also skips the test body, but TearDown still runs, so it has to cope with
        // contexts that were never made.
        if (!surfaces.context)
            GTEST_SKIP() << "EGL cannot make an OpenGL ES 2 context";
        surfaces.layer.setFrameSink(&frames);
        coreplayer::GLDrawableConfig& surface = stage->surface;
        surface.width = kWidth;
        surface.height = kHeight;
        surface.visible = true;
        surface.redBits = surface.greenBits = surface.blueBits = surface.alphaBits = 8;
    }
    void TearDown() override
    {
        // The wrapper sits on the EAGL context and goes first. The display contexts follow while
        // that context can still be current, and only then is it unset. The player goes last,
        // since each platform object was given it.
        wrapper.reset();
        gpu.reset();
        direct.reset();
        host::GraphicsError error;
        host::EaglContext::setCurrent(nullptr, &error);
        PlayerFixture::TearDown();
    }

    std::unique_ptr<EAGLPlatform> platform() { return std::make_unique<EAGLPlatform>(player, surfaces); }
    // A failed assertion in this helper leaves only the helper, not the test that called it. The
    // stage's surface has to be configured beforehand.
    void makeGpu()
    {
        gpu = std::make_unique<GLGpuDisplayContext>(host, platform(), kWidth, kHeight);
        ASSERT_TRUE(gpu->setUp());
    }
    void makeDirect()
    {
        direct = std::make_unique<GLDirectDisplayContext>(host, platform(), kWidth, kHeight, &frame);
        ASSERT_TRUE(direct->setUp());
    }
    // Replaces any wrapper still in place and starts its counts at zero, so call it directly
    // before the step to be measured.
    void wrapGl()
    {
        wrapper.emplace(*surfaces.context);
        wrapper->resetCalls();
    }
    // Fills the back buffer's rows from ymin to ymax with the word.
    void paintBackBuffer(int32_t ymin, int32_t ymax, uint32_t word)
    {
        GLBackBufferBitmap& buffer = *direct->backBuffer();
        // The rectangle is xmin, xmax, ymin, ymax with exclusive ends, so ymin 0 and ymax 16 cover
        // rows 0 to 15 over the full width.
        const SRECT rows{0, kWidth, ymin, ymax};
        ASSERT_TRUE(buffer.lock(&rows));
        int32_t rowBytes = 0;
        uint8_t* first = PlatformBitmap::pixelAddress(buffer, rows, &rowBytes);
        ASSERT_NE(first, nullptr);
        for (int32_t y = 0; y < ymax - ymin; ++y) {
            // The stride is in bytes, so the row is found on the byte pointer before the cast to
            // words. The address already belongs to row ymin, which is why y counts from 0.
            auto* row = reinterpret_cast<uint32_t*>(first + int64_t(y) * rowBytes);
            for (int32_t x = 0; x < kWidth; ++x)
                row[x] = word;
        }
        buffer.unlock();
    }

    StagePlayer* stage = nullptr;
    StageHost host;
    // Members are destroyed in reverse order, so the sink declared here outlives the surfaces
    // whose layer points to it, and the surfaces outlive the contexts built on them.
    PresentedFrames frames;
    gl_stage::StageSurfaces surfaces{kWidth, kHeight};
    Frame frame;
    std::unique_ptr<GLGpuDisplayContext> gpu;
    std::unique_ptr<GLDirectDisplayContext> direct;
    std::optional<host::GlApiWrapper> wrapper;
};

TEST_F(GLRenderModeContextTest, TheGpuRendererIsMadeOnFirstRequestAndKept)
{
    makeGpu();
    EXPECT_EQ(gpu->engineKind(), 2);
    EXPECT_FALSE(gpu->hasGpuRenderer());
    // Asking for renderer() only reports what exists; gpuRenderer() below is what creates it.
    // Swapping the two would hide a renderer made too early.
    EXPECT_EQ(gpu->renderer(), nullptr);
    coreplayer::GpuRenderer* first = gpu->gpuRenderer();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(gpu->hasGpuRenderer());
    coreplayer::GLRenderer* made = gpu->renderer();
    EXPECT_EQ(gpu->gpuRenderer(), first);
    EXPECT_EQ(gpu->getOrCreateRenderer(), made);
    EXPECT_EQ(gpu->screenLayer(), static_cast<GLLayerBitmap*>(gpu->screenBitmap())->renderLayer());

    // A lost context takes the renderer with it; the next request makes one.
    gpu->releaseGL();
    EXPECT_FALSE(gpu->hasGpuRenderer());
    ASSERT_TRUE(gpu->initializeGL());
    EXPECT_NE(gpu->gpuRenderer(), nullptr);
}

TEST_F(GLRenderModeContextTest, ALevelChangeAskedByTheRendererKeepsItForTheFrameThatAsked)
{
    makeGpu();
    // This local name hides the fixture's frame sink for the rest of the test.
    coreplayer::GpuRenderer* frames = gpu->gpuRenderer();
    ASSERT_NE(frames, nullptr);
    coreplayer::GLRenderer* renderer = gpu->renderer();
    const SRECT all{0, kWidth, 0, kHeight};
    // Each factor moves the context to another level (Mesa multisamples up
    // to the highest), which releases its GL objects inside the renderer's
    // call.
    struct Case {
        int32_t factor;
        int32_t level;
    };
    // The order matters: the expected levels run 2, 0, 1, 2, so no two neighbours are equal and
    // each step is a real change. Factor 16 shares level 2 with factor 4.
    for (const Case c : {Case{4, 2}, Case{1, 0}, Case{2, 1}, Case{16, 2}}) {
        const int32_t factor = c.factor;
        SCOPED_TRACE(factor);
        frames->setAntialiasFactor(factor);
        EXPECT_EQ(gpu->framebufferChoice().antiAliasLevel(), c.level);
        ASSERT_EQ(gpu->renderer(), renderer);
        EXPECT_EQ(gpu->gpuRenderer(), frames);
        // The renderer keeps the factor as asked, even where the level is capped: 16 stays 16
        // while the context is at level 2.
        EXPECT_EQ(renderer->superSampling(), factor);
        // Drawing a frame after the change shows that the kept renderer still works with the GL
        // objects of the new level, not merely that its pointer survived.
        frames->beginRender();
        EXPECT_TRUE(frames->beginFrame(gpu->screenBitmap(), &all, 1, 0xff000000 | kBackground));
        frames->endRender(gpu->screenBitmap());
    }
    // A loss from outside the renderer still takes it.
    gpu->releaseGL();
    EXPECT_FALSE(gpu->hasGpuRenderer());
}

TEST_F(GLRenderModeContextTest, ARendererThatCannotInitialiseIsNotKeptAndNothingDrawsOnTheGpu)
{
    auto refusing = std::make_unique<RefusingGpuContext>(host, platform(), kWidth, kHeight);
    ASSERT_TRUE(refusing->setUp());
    EXPECT_EQ(refusing->getOrCreateRenderer(), nullptr);
    EXPECT_EQ(refusing->gpuRenderer(), nullptr);
    EXPECT_EQ(refusing->textureRenderer(), nullptr);
    EXPECT_FALSE(refusing->hasGpuRenderer());
    // getOrCreateRenderer, gpuRenderer and textureRenderer account for one attempt each;
    // hasGpuRenderer only looks and adds none.
    EXPECT_EQ(refusing->made, 3) << "each request tries again";
}

TEST_F(GLRenderModeContextTest, ResizingToTheSameSizeReplacesNothing)
{
    struct Case {
        const char* name;
        bool directMode;
        int32_t width;
        int32_t height;
        bool replaced;
    };
    const Case cases[] = {
        {"gpu, same size", false, kWidth, kHeight, false},
        {"gpu, wider", false, kWidth + 16, kHeight, true},
        {"direct, same size", true, kWidth, kHeight, false},
        {"direct, taller", true, kWidth, kHeight + 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left the layer and the surface at another size, so both go back
        // to 48 x 32 before a context is made from them.
        surfaces.layer.setSize(kWidth, kHeight);
        stage->surface.width = kWidth;
        stage->surface.height = kHeight;
        GLDisplayContext* context = nullptr;
        if (c.directMode) {
            makeDirect();
            context = direct.get();
        } else {
            makeGpu();
            context = gpu.get();
        }
        PlatformBitmap* before = context->screenBitmap();
        // Read now, because a resize that replaces the bitmap may leave nothing behind this
        // pointer.
        const uint32_t flags = before->flags();
        // The surface and the layer take the new size before the context is told to resize, so all
        // three agree when it looks at them.
        stage->surface.width = c.width;
        stage->surface.height = c.height;
        surfaces.layer.setSize(c.width, c.height);
        wrapGl();
        EXPECT_TRUE(context->resize(SRECT{0, c.width, 0, c.height}, SRECT{0, c.width, 0, c.height}));
        PlatformBitmap* after = context->screenBitmap();
        EXPECT_EQ(after != before, c.replaced);
        // Texture allocation is the second witness: a resize to the same size must allocate none,
        // and a replacement must allocate at least one.
        EXPECT_EQ(wrapper->calls("glTexImage2D") > 0, c.replaced);
        EXPECT_EQ(after->width(), c.width);
        EXPECT_EQ(after->height(), c.height);
        EXPECT_EQ(after->flags(), flags);
        if (c.directMode)
            EXPECT_TRUE(direct->backBuffer()->hasBackBuffer());
        wrapper.reset();
        gpu.reset();
        direct.reset();
    }
}

TEST_F(GLRenderModeContextTest, GpuBitmapsAreTexturesWithinTheLimitElseMemoryWhenAskedElseNone)
{
    // The scoped enumerators do not clash with the flag constant kMemory declared below, which is
    // a bit in a bitmap's flags.
    enum class Made { kNone, kTexture, kMemory };
    struct Case {
        const char* name;
        int32_t width;
        int32_t height;
        uint32_t flags;
        bool refuseTextures;
        Made made;
    };
    constexpr uint32_t kMemory = GLGpuDisplayContext::kMemoryBitmap;
    constexpr uint32_t kVideo = GLGpuDisplayContext::kVideoPlaneTexture;
    const Case cases[] = {
        {"at the limit", 64, 64, 0, false, Made::kTexture},
        {"wider than the limit", 65, 8, 0, false, Made::kNone},
        {"taller than the limit", 8, 65, 0, false, Made::kNone},
        {"beyond the limit in memory", 65, 65, kMemory, false, Made::kMemory},
        {"a video plane's texture", 16, 16, kVideo, false, Made::kNone},
        {"no texture to be had", 16, 16, 0, true, Made::kMemory},
    };
    makeGpu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wrapGl();
        // The limit is set after the context was set up, so the expected results hold only if the
        // limit is read when a bitmap is created. With 64 as the answer, a side of 64 passes and
        // one of 65 does not.
        wrapper->answerInteger(GL_MAX_TEXTURE_SIZE, 64);
        if (c.refuseTextures)
            wrapper->refuseFormat(GL_RGBA, GL_OUT_OF_MEMORY);
        std::unique_ptr<PlatformBitmap> bitmap =
            gpu->createPlatformBitmap(c.width, c.height, coreplayer::kPlatformPremultiplied32, c.flags);
        // Read before the wrapper goes, since its counts go with it. The bitmap lives on without
        // the wrapper.
        const int32_t allocations = wrapper->calls("glTexImage2D");
        wrapper.reset();
        switch (c.made) {
        case Made::kNone:
            EXPECT_EQ(bitmap, nullptr);
            break;
        case Made::kTexture:
            ASSERT_NE(bitmap, nullptr);
            EXPECT_EQ(allocations, 1);
            EXPECT_EQ(bitmap->flags() & kMemory, 0u);
            // The cast holds only for this outcome; the memory case is examined through the base
            // class alone.
            EXPECT_NE(static_cast<GLLayerBitmap*>(bitmap.get())->texture(), 0u);
            break;
        case Made::kMemory:
            ASSERT_NE(bitmap, nullptr);
            EXPECT_NE(bitmap->flags() & kMemory, 0u);
            EXPECT_EQ(bitmap->width(), c.width);
            break;
        }
    }
}

TEST_F(GLRenderModeContextTest, TheScratchTextureOnlyGrows)
{
    struct Case {
        const char* name;
        // Requests made in turn on one context. After 200 x 20, asking for 100 x 50 needs more
        // height but keeps the larger width, which gives 200 x 50 and a second allocation.
        std::vector<std::pair<int32_t, int32_t>> asks;
        int32_t width;
        int32_t height;
        int32_t allocations;
    };
    const Case cases[] = {
        {"taller after wider", {{200, 20}, {100, 50}}, 200, 50, 2},
        {"smaller after larger", {{200, 60}, {100, 50}}, 200, 60, 1},
        {"the same twice", {{32, 32}, {32, 32}}, 32, 32, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new context for each case makes the scratch texture start out absent, so the first
        // request always allocates.
        makeGpu();
        wrapGl();
        for (const auto& [w, h] : c.asks)
            EXPECT_NE(gpu->ensureScratchTexture(w, h), 0u);
        EXPECT_EQ(gpu->scratchWidth(), c.width);
        EXPECT_EQ(gpu->scratchHeight(), c.height);
        EXPECT_EQ(wrapper->calls("glTexImage2D"), c.allocations);
        // Growing deletes the texture it replaces, and the last one is still in use, hence one
        // deletion fewer than allocations.
        EXPECT_EQ(wrapper->calls("glDeleteTextures"), c.allocations - 1);
        wrapper.reset();
        gpu.reset();
    }
}

// Onto a drawable that keeps its contents only the dirty parts are blitted,
// and nothing is cleared around them; one that keeps nothing takes the
// whole stage each frame.
TEST_F(GLRenderModeContextTest, ADirectPresentBlitsTheDirtyPartsOfTheStageOrTheWholeOfIt)
{
    constexpr int32_t kMarker = coreplayer::DisplayContext::kEmptyRectMarker;
    struct Case {
        const char* name;
        std::vector<SRECT> dirty;
        int32_t blitsWhenRetained;
    };
    // Rectangles are xmin, xmax, ymin, ymax on a 48 x 32 stage. {40, 80, 0, 8} overlaps it in
    // columns 40 to 47 and is blitted, while {60, 80, 0, 8} starts beyond column 47 and is
    // dropped. An empty list means everything, but a list holding only an empty rectangle means
    // nothing.
    const Case cases[] = {
        {"no dirty rectangles: the whole stage", {}, 1},
        {"one inside", {{4, 20, 4, 12}}, 1},
        {"two inside", {{4, 20, 4, 12}, {30, 40, 20, 30}}, 2},
        {"one across the edge", {{40, 80, 0, 8}}, 1},
        {"one outside the stage", {{60, 80, 0, 8}}, 0},
        {"one empty", {{kMarker, 0, 0, 0}}, 0},
        {"one outside, one inside", {{60, 80, 0, 8}, {0, 8, 0, 8}}, 1},
    };
    for (bool retained : {true, false}) {
        SCOPED_TRACE(retained ? "retained drawable" : "drawable keeping nothing");
        // The drawable keeps its contents when it is wanted with depth.
        stage->surface.depthWanted = retained;
        // Made anew for each kind of drawable, after depthWanted is set, because set-up decides
        // whether the backing is retained.
        makeDirect();
        ASSERT_EQ(direct->retainedBacking(), retained);
        EXPECT_EQ(direct->engineKind(), 1);
        // Expected for both kinds of drawable, so this answer is separate from retainedBacking.
        EXPECT_TRUE(direct->retainsContents());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            frame.dirty = c.dirty;
            const int32_t presented = frames.count;
            wrapGl();
            direct->presentFrame();
            // Each blit is one indexed draw, so the number of draws is the number of parts that
            // reached the screen.
            EXPECT_EQ(wrapper->calls("glDrawElements"), retained ? c.blitsWhenRetained : 1);
            EXPECT_EQ(wrapper->calls("glClear") > 0, retained ? c.dirty.empty() : true)
                << "a retained drawable is cleared only under the whole stage";
            EXPECT_EQ(frames.count, presented + 1) << "the frame is swapped whatever was blitted";
            wrapper.reset();
        }
        direct.reset();
    }
}

// A later frame that blits one dirty part leaves what earlier frames
// showed elsewhere on a drawable that keeps it.
TEST_F(GLRenderModeContextTest, ADirectFrameOfOneDirtyPartKeepsTheRestOfTheLastFrame)
{
    stage->surface.depthWanted = true;
    makeDirect();
    ASSERT_TRUE(direct->retainedBacking());
    constexpr uint32_t kRed = 0xffff0000;
    constexpr uint32_t kGreen = 0xff00ff00;
    paintBackBuffer(0, kHeight, kRed);
    frame.dirty = {};
    direct->presentFrame();
    // The whole back buffer turns green but only rows 0 to 7 are reported dirty. Red left further
    // down therefore shows that the blit was narrowed, not that the buffer still held red.
    paintBackBuffer(0, kHeight, kGreen);
    frame.dirty = {{0, kWidth, 0, 8}};
    direct->presentFrame();
    ASSERT_EQ(frames.width, kWidth);
    // The first and last columns are probed at rows 7 and 8, the two sides of the exclusive edge
    // at 8.
    for (int32_t x : {0, kWidth - 1}) {
        EXPECT_EQ(frames.at(x, 0), kGreen) << "the dirty rows are the new frame's";
        EXPECT_EQ(frames.at(x, 7), kGreen);
        EXPECT_EQ(frames.at(x, 8), kRed) << "the rows below keep the last frame's";
        EXPECT_EQ(frames.at(x, kHeight - 1), kRed);
    }
}

TEST_F(GLRenderModeContextTest, ALetterboxedDirectPresentBlitsTheWholeStageIntoItsPlace)
{
    makeDirect();
    constexpr uint32_t kRed = 0xffff0000;
    constexpr uint32_t kGreen = 0xff00ff00;
    paintBackBuffer(0, kHeight / 2, kRed);
    // This half lies outside the content rectangle, so any green in the presented frame would mean
    // that too much of the stage was blitted.
    paintBackBuffer(kHeight / 2, kHeight, kGreen);
    // A stage of 48 x 16 in a 48 x 32 drawable: bars of 8 rows above and
    // below, the stage's rows in between; a dirty corner does not narrow it.
    frame.content = SRECT{0, kWidth, 0, kHeight / 2};
    frame.dirty = {{0, 4, 0, 4}};
    wrapGl();
    direct->presentFrame();
    EXPECT_EQ(wrapper->calls("glDrawElements"), 1);
    wrapper.reset();
    ASSERT_EQ(frames.width, kWidth);
    // The host's colour has no alpha, while the presented words are opaque, so full alpha is added
    // for the comparison.
    const uint32_t background = 0xff000000 | kBackground;
    struct Row {
        int32_t y;
        uint32_t pixel;
    };
    // The rows come in pairs around each edge: 7 and 8 at the top of the content, 23 and 24 at its
    // bottom, with 0 and 31 as the outer rows.
    for (const Row& row : {Row{0, background}, Row{7, background}, Row{8, kRed}, Row{23, kRed}, Row{24, background},
                           Row{31, background}}) {
        SCOPED_TRACE(row.y);
        for (int32_t x : {0, kWidth / 2, kWidth - 1})
            EXPECT_EQ(frames.at(x, row.y), row.pixel);
    }
}

} // namespace
} // namespace vyr::render_mode_test
