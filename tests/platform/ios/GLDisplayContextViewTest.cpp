// A player view rendering its frames through a GL display context on Mesa:
// the client makes the context for the GPU render mode, the dirty
// rectangles reach the renderer as one, and the frame is presented to the
// window's drawable.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "host/eagl/EaglContext.h"
#include "platform/ios/GLDisplayContext.h"
#include "platform/ios/gl/EAGLPlatform.h"
#include "player/display/DisplayList.h"
#include "player/display/PlatformView.h"
#include "player/gpu/GpuRenderer.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/render/surface/SurfaceLock.h"
#include "player/view/NullViewClient.h"
#include "player/view/View.h"
#include "tests/platform/ios/GLStageDoubles.h"
#include "tests/player/core/PlayerFixture.h"

namespace vyr::gl_view_test {
namespace {

using coreplayer::GLDrawableConfig;
using coreplayer::SRECT;

// The drawable, the layer, the screen bitmap and the stage all take their size from this pair. The
// tests read pixels as far out as (60, 44), so smaller values would send those reads past the end
// of the stored frame.
constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;

// The presented frames' pixels as words, the drawable's first row first.
class PresentedFrames : public host::EaglFrameSink {
public:
    void frameReady(const uint32_t* pixels, int32_t width, int32_t height) override
    {
        // The pixels are copied, so a test can read them after this call has returned. Each frame
        // replaces the one before it, and only the count adds up.
        last.assign(pixels, pixels + size_t(width) * size_t(height));
        this->width = width;
        ++count;
    }
    // There is no bounds check: a frame must have arrived and x and y must lie inside it. With a
    // width of 64, (24, 20) is word 20 * 64 + 24 = 1304.
    uint32_t at(int32_t x, int32_t y) const { return last[size_t(y) * size_t(width) + size_t(x)]; }

    std::vector<uint32_t> last;
    int32_t width = 0;
    int32_t count = 0;
};

// Paints each frame's rectangles in the colour the test chose, on the
// context's screen, and notes the rectangles it was given.
class ClearingGpu : public coreplayer::GpuRenderer {
public:
    void makeCurrent() override {}
    void beginCalculation() override {}
    void beginRender() override {}
    void endRender(coreplayer::PlatformBitmap*) override {}
    void setAntialiasFactor(int32_t) override {}
    bool beginFrame(coreplayer::PlatformBitmap*, const SRECT* rects, int32_t count, uint32_t) override
    {
        // The rectangles are noted before the context is checked, so an entry here shows that a
        // draw was asked for, not that it succeeded.
        frames.emplace_back(rects, rects + count);
        if (!context || !context->bindScreenFramebuffer(false, nullptr, true, 0))
            return false;
        const host::GlApi& gl = context->gl();
        gl.glEnable(GL_SCISSOR_TEST);
        // The colour is 0xRRGGBB and alpha is fixed at 1, which is why the tests expect 0xff000000
        // combined with the colour.
        gl.glClearColor(float((colour >> 16) & 0xff) / 255, float((colour >> 8) & 0xff) / 255,
                        float(colour & 0xff) / 255, 1);
        for (int32_t i = 0; i < count; ++i) {
            const SRECT& r = rects[i];
            // GL counts rows from the bottom while the rectangles count from the top, so the lower
            // edge becomes the scissor's origin. For x 2 to 58 and y 2 to 42 in a height of 48,
            // the box starts at (2, 6) and measures 56 by 40.
            gl.glScissor(r.xmin, context->height() - r.ymax, r.xmax - r.xmin, r.ymax - r.ymin);
            gl.glClear(GL_COLOR_BUFFER_BIT);
        }
        // Scissoring is switched off again so that later GL work, such as presenting the frame, is
        // not clipped to the last rectangle. The context is then told that its GL state was
        // changed behind its back.
        gl.glDisable(GL_SCISSOR_TEST);
        context->invalidateGLState();
        return true;
    }
    void drawRectOutline(const SRECT&, uint32_t, int32_t) override {}
    bool drawPicture(coreplayer::SBitmapCore&, const SRECT&, const SRECT&) override { return false; }
    void releaseQueuedResources() override {}
    void refresh() override {}

    // Not owned. The client sets it when it makes a context, and the view holds that context, so
    // the pointer is good only as long as the view keeps it.
    GLDisplayContext* context = nullptr;
    uint32_t colour = 0;
    std::vector<std::vector<SRECT>> frames;
};

// Passes on the bitmap and renderer it was given and owns neither. ViewGLContext fills both in its
// constructor and keeps this object beside the bitmap it points to.
class ViewScreen : public coreplayer::PlatformView {
public:
    coreplayer::PlatformBitmap* platformBitmap() override { return bitmap; }
    coreplayer::GpuRenderer* gpuRenderer() override { return gpu; }

    coreplayer::PlatformBitmap* bitmap = nullptr;
    coreplayer::GpuRenderer* gpu = nullptr;
};

// The gpu render mode's context as far as a view needs it: its screen
// bitmap stands for the layer the renderer draws into.
class ViewGLContext : public GLDisplayContext {
public:
    ViewGLContext(GLDisplayHost& host, std::unique_ptr<GLDisplayPlatform> platform, ClearingGpu& gpu)
        : GLDisplayContext(host, std::move(platform), kWidth, kHeight)
        , m_bitmap(std::make_unique<coreplayer::HeapBitmapSurface>(coreplayer::sharedSurfaceLock(), kWidth, kHeight,
                                                                   coreplayer::kPlatformPremultiplied32, 0x100))
    {
        m_screen.bitmap = m_bitmap.get();
        m_screen.gpu = &gpu;
    }
    // Its pixels are there once it is set up.
    bool setUp() override { return initializeGL() && m_bitmap->createContext(); }
    int32_t engineKind() const override { return 2; }
    coreplayer::PlatformBitmap* screenBitmap() override { return m_bitmap.get(); }
    coreplayer::PlatformView* stageView() override { return &m_screen; }
    coreplayer::GpuRenderer* gpuRenderer() override { return m_screen.gpu; }

protected:
    void beforeSwap() override {}
    void drawBeforeSwap() override {}
    int32_t bitmapWidth() override { return m_bitmap->width(); }
    int32_t bitmapHeight() override { return m_bitmap->height(); }
    bool viewIsFullScreen() override { return false; }
    void viewPixelSize(int32_t* width, int32_t* height) override
    {
        *width = this->width();
        *height = this->height();
    }
    SRECT fullScreenContentRect() override { return SRECT(); }

private:
    std::unique_ptr<coreplayer::HeapBitmapSurface> m_bitmap;
    ViewScreen m_screen;
};

// Makes the GL context when the view asks for hardware, none in software.
class GLViewClient : public coreplayer::NullViewClient {
public:
    using NullViewClient::NullViewClient;

    bool canPaint() override { return true; }
    bool paintFinished() override { return true; }
    // True for the first call only, so each client asks for one initial paint, and that paint is
    // what makes the display context.
    bool needsInitialPaint() override { return std::exchange(m_firstPaint, false); }
    bool paintInitial() override { return view()->ensureDisplayContext(true); }
    void getDisplayPixelSize(SRECT& out) override { out = SRECT{0, kWidth, 0, kHeight}; }
    std::unique_ptr<coreplayer::DisplayContext> createDisplayContext(int32_t kind, uint32_t, const SRECT&,
                                                                     const SRECT&) override
    {
        // The host, surfaces and gpu pointers are used below without a check, so the fixture must
        // fill them in before the first render.
        if (kind != 1)
            return nullptr;
        auto made = std::make_unique<ViewGLContext>(*host, std::make_unique<EAGLPlatform>(player, *surfaces), *gpu);
        if (!made->setUp())
            return nullptr;
        // The retained flag is read only here, so a test must choose it before the render that
        // makes the context.
        made->setRetainedBacking(retained);
        // Set only after a successful set-up, so a failed context is never left here. Moving the
        // pointer out to the caller does not change the object's address.
        gpu->context = made.get();
        return made;
    }

    coreplayer::CorePlayer* player = nullptr;
    GLDisplayHost* host = nullptr;
    EAGLSurfaceSource* surfaces = nullptr;
    ClearingGpu* gpu = nullptr;
    bool retained = true;

private:
    bool m_firstPaint = true;
};

class GLDisplayContextViewTest : public coreplayer::PlayerFixture {
protected:
    // The same object is kept under its own type, because SetUp needs the drawable settings that
    // only the stage player has.
    coreplayer::CorePlayer* makePlayer() override { return stage = new gl_stage::StagePlayer(globals.get(), gc, nullptr); }
    void SetUp() override
    {
        PlayerFixture::SetUp();
        host::GraphicsError error;
        surfaces.context = host::EaglContext::create(host::EaglContext::Api::kGles2, &error);
        if (!surfaces.context)
            GTEST_SKIP() << "EGL cannot make an OpenGL ES 2 context";
        surfaces.layer.setFrameSink(&frames);
        GLDrawableConfig& surface = stage->surface;
        surface.width = kWidth;
        surface.height = kHeight;
        surface.visible = true;
        surface.redBits = surface.greenBits = surface.blueBits = surface.alphaBits = 8;
        // In this mode the view asks its client for kind 1. For other kinds the client returns
        // null, and the tests would stop at their first check of the context.
        player->setRenderMode(coreplayer::CorePlayer::kRenderGpu);
        list = hold(coreplayer::DisplayList::create(player));
        view = std::make_unique<coreplayer::View>(player, list);
        auto owned = std::make_unique<GLViewClient>(view.get());
        client = owned.get();
        client->player = player;
        client->host = &host;
        client->surfaces = &surfaces;
        client->gpu = &gpu;
        view->setViewClient(std::move(owned));
    }
    void TearDown() override
    {
        // The view goes first, and with it the display context, while the EAGL context and the
        // player it relies on still exist. After this the client pointer is no longer valid.
        view.reset();
        host::GraphicsError error;
        host::EaglContext::setCurrent(nullptr, &error);
        PlayerFixture::TearDown();
    }

    gl_stage::StagePlayer* stage = nullptr;
    gl_stage::StageHost host;
    // Declared before the surfaces, whose layer holds a pointer to it, so it is destroyed after
    // them.
    PresentedFrames frames;
    gl_stage::StageSurfaces surfaces{kWidth, kHeight};
    ClearingGpu gpu;
    coreplayer::DisplayList* list = nullptr;
    std::unique_ptr<coreplayer::View> view;
    // The view owns the client. This pointer is only for changing its settings.
    GLViewClient* client = nullptr;
};

TEST_F(GLDisplayContextViewTest, DirtyRectanglesAreDrawnOnceAndTheFrameIsPresented)
{
    constexpr uint32_t kFirst = 0x00ff00;
    constexpr uint32_t kSecond = 0xff0000;
    struct Case {
        const char* name;
        bool retained;
        SRECT drawn;
    };
    // The two rectangles span x 4 to 56 and y 4 to 40 together. The expected merged one is 2
    // pixels larger on each side, which gives 2 to 58 and 2 to 42.
    const Case cases[] = {
        {"a drawable that keeps its pixels: the rectangles merged", true, SRECT{2, 58, 2, 42}},
        {"one that keeps none: the whole stage", false, SRECT{0, kWidth, 0, kHeight}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so tearing down first keeps the calls paired.
        // Each case gets a new view and client, and so a new context with its own retained
        // setting. The renderer and the frame sink live on across cases.
        TearDown();
        SetUp();
        client->retained = c.retained;
        gpu.colour = kFirst;
        view->render();
        ASSERT_NE(view->displayContext(), nullptr) << "the first frame makes the context and paints the stage";
        EXPECT_EQ(view->displayContext(), static_cast<coreplayer::DisplayContext*>(gpu.context)) << "the GL one";
        EXPECT_EQ(view->displayContext()->retainsContents(), c.retained);
        EXPECT_FALSE(gpu.frames.empty());
        // A new context marks the stage videos for their sync, which
        // repaints the whole stage once at the next frame.
        EXPECT_TRUE(view->stageVideosDirty());
        view->render();
        EXPECT_FALSE(view->stageVideosDirty());

        // Dropped only after the whole-stage repaint, so that the size check below sees just the
        // frame under test. The presented count keeps running, so it is compared with its value
        // here.
        gpu.frames.clear();
        const int32_t presented = frames.count;
        gpu.colour = kSecond;
        const int32_t factor = coreplayer::DisplayList::getAntialiasFactor(list, player);
        for (const SRECT& r : {SRECT{4, 12, 4, 12}, SRECT{40, 56, 30, 40}})
            list->invalidateRegion(SRECT{r.xmin * factor, r.xmax * factor, r.ymin * factor, r.ymax * factor});
        EXPECT_TRUE(view->render());
        ASSERT_EQ(gpu.frames.size(), 1u) << "one draw";
        ASSERT_EQ(gpu.frames[0].size(), 1u);
        const SRECT& drawn = gpu.frames[0][0];
        EXPECT_EQ((std::vector<int32_t>{drawn.xmin, drawn.xmax, drawn.ymin, drawn.ymax}),
                  (std::vector<int32_t>{c.drawn.xmin, c.drawn.xmax, c.drawn.ymin, c.drawn.ymax}));
        EXPECT_EQ(frames.count, presented + 1) << "presented once";
        // This pixel is in neither rectangle but inside their union, so it has the second colour
        // only if they were merged.
        EXPECT_EQ(frames.at(24, 20), 0xff000000 | kSecond) << "between the two rectangles";
        // This pixel lies outside the merged rectangle, which ends at x 58 and y 42. It keeps the
        // first colour when the drawable retains its pixels and takes the second when the whole
        // stage is redrawn.
        EXPECT_EQ(frames.at(60, 44), 0xff000000 | (c.retained ? kFirst : kSecond));
    }
}

// The GL context offers the one plane it draws under the stage, so content
// hears that stage video is available.
TEST_F(GLDisplayContextViewTest, StageVideoIsAvailableOnTheGLContext)
{
    // The first render makes the context, so it has to come before the questions about stage
    // video.
    view->render();
    ASSERT_EQ(view->displayContext(), static_cast<coreplayer::DisplayContext*>(gpu.context));
    EXPECT_EQ(view->stageVideoPlaneLimit(), 1);
    const coreplayer::View::StageVideoAvailability availability = view->stageVideoAvailability();
    EXPECT_TRUE(availability.available);
    EXPECT_STREQ(coreplayer::View::stageVideoReasonName(availability.reason), "noError");
}

} // namespace
} // namespace vyr::gl_view_test
