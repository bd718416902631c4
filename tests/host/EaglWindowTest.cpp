#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/alert/AlertSink.h"
#include "host/eagl/EaglContext.h"
#include "host/window/SdlWindow.h"
#include "tests/host/XWindowPixels.h"

namespace host {
namespace {

// Counts the frames a layer hands over read back.
class CountingSink : public EaglFrameSink {
public:
    void frameReady(const uint32_t* pixels, int32_t width, int32_t height) override
    {
        ++frames;
        first = pixels[0];
    }
    int32_t frames = 0;
    uint32_t first = 0;
};

// Four quadrants of pure colours, which every colour format holds exactly;
// GL's first row is the window's last.
constexpr uint32_t kTopLeft = 0xff0000, kTopRight = 0x00ff00, kBottomLeft = 0x0000ff, kBottomRight = 0xffffff;

uint32_t quadrantColour(int32_t x, int32_t y, int32_t width, int32_t height)
{
    const bool right = x >= width / 2, bottom = y >= height / 2;
    return bottom ? (right ? kBottomRight : kBottomLeft) : (right ? kTopRight : kTopLeft);
}

void clearArea(const GlApi& gl, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour)
{
    gl.glScissor(x, y, width, height);
    gl.glClearColor(GLfloat(colour >> 16 & 0xff) / 255, GLfloat(colour >> 8 & 0xff) / 255, GLfloat(colour & 0xff) / 255, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);
}

class EaglWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!windowtest::haveDisplay())
            GTEST_SKIP() << "no display server";
        DeviceProfile profile;
        profile.screenWidth = 100;
        profile.screenHeight = 80;
        std::string error;
        m_window = SdlWindow::open("layer test", profile, 2, &error);
        ASSERT_NE(m_window, nullptr) << error;
        AlertSink::install(&m_alerts);
    }
    void TearDown() override
    {
        AlertSink::install(nullptr);
        EaglContext::useDisplay(nullptr);
    }

    std::shared_ptr<EaglContext> contextOf(void* x11Display, EaglContext::Api api = EaglContext::Api::kGles1)
    {
        EaglContext::useDisplay(x11Display);
        GraphicsError error;
        std::shared_ptr<EaglContext> context = EaglContext::create(api, &error);
        EXPECT_NE(context, nullptr) << (error.call ? error.call : "");
        return context;
    }

    // Draws the quadrants into a renderbuffer of the layer's storage and
    // presents it; false when a GL step failed.
    bool drawAndPresent(EaglContext& context, EaglLayer& layer)
    {
        GraphicsError error;
        if (!EaglContext::setCurrent(&context, &error))
            return false;
        const GlApi& gl = context.gl();
        GLuint framebuffer = 0, renderbuffer = 0;
        gl.glGenFramebuffersOES(1, &framebuffer);
        gl.glGenRenderbuffersOES(1, &renderbuffer);
        gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
        gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderbuffer);
        bool done = context.renderbufferStorage(GL_RENDERBUFFER_OES, layer, &error);
        gl.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, renderbuffer);
        const int32_t w = layer.width(), h = layer.height();
        gl.glViewport(0, 0, w, h);
        gl.glEnable(GL_SCISSOR_TEST);
        clearArea(gl, 0, h / 2, w / 2, h - h / 2, kTopLeft);
        clearArea(gl, w / 2, h / 2, w - w / 2, h - h / 2, kTopRight);
        clearArea(gl, 0, 0, w / 2, h / 2, kBottomLeft);
        clearArea(gl, w / 2, 0, w - w / 2, h / 2, kBottomRight);
        gl.glDisable(GL_SCISSOR_TEST);
        done = done && context.presentRenderbuffer(GL_RENDERBUFFER_OES, &error);
        EXPECT_TRUE(done) << (error.call ? error.call : "") << " " << error.text();
        gl.glDeleteFramebuffersOES(1, &framebuffer);
        gl.glDeleteRenderbuffersOES(1, &renderbuffer);
        EaglContext::setCurrent(nullptr, &error);
        return done;
    }

    // The number of window pixels other than the quadrants of a layer of
    // that size at the top left on black, the first told.
    int32_t wrongWindowPixels(int32_t layerWidth, int32_t layerHeight)
    {
        const int32_t w = m_window->width(), h = m_window->height();
        const std::vector<uint32_t> shown = windowtest::readWindow(m_window->nativeWindow(), w, h);
        EXPECT_EQ(shown.size(), size_t(w) * size_t(h));
        int32_t wrong = 0;
        for (int32_t y = 0; y < h && !shown.empty(); ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const bool inLayer = x < layerWidth && y < layerHeight;
                const uint32_t expected = inLayer ? quadrantColour(x, y, layerWidth, layerHeight) : 0;
                if (shown[size_t(y) * size_t(w) + size_t(x)] != expected && wrong++ == 0)
                    ADD_FAILURE() << "first wrong pixel at " << x << "," << y << ": " << std::hex
                                  << shown[size_t(y) * size_t(w) + size_t(x)] << " for " << expected;
            }
        }
        return wrong;
    }

    std::unique_ptr<SdlWindow> m_window;
    AlertSink m_alerts;
};

// The layer's frame reaches the window without being read back, whatever
// the context's version (OpenGL ES 1.1 copies through a texture, 2 and 3
// blit, except into a multisampled window), the window surface's sample
// count, the renderbuffer's colour format and the layer's size.
TEST_F(EaglWindowTest, PresentDrawsTheRenderbufferIntoTheWindow)
{
    struct Case {
        int32_t samples;
        EaglLayer::ColorFormat format;
        // Of the window's size.
        double size;
    };
    const EaglLayer::ColorFormat rgba = EaglLayer::ColorFormat::kRGBA8, rgb565 = EaglLayer::ColorFormat::kRGB565;
    for (EaglContext::Api api : {EaglContext::Api::kGles1, EaglContext::Api::kGles2, EaglContext::Api::kGles3}) {
        // One context draws into the layers one after the other.
        std::shared_ptr<EaglContext> context = contextOf(m_window->nativeWindow().display, api);
        ASSERT_NE(context, nullptr);
        for (const Case& c : {Case{0, rgba, 1}, Case{4, rgba, 1}, Case{0, rgb565, 1}, Case{4, rgb565, 1},
                              Case{0, rgba, 0.5}, Case{4, rgba, 0.75}}) {
            SCOPED_TRACE("OpenGL ES " + std::to_string(int(api)) + ", samples " + std::to_string(c.samples) +
                         (c.format == rgb565 ? ", RGB565" : ", RGBA8") + ", size " + std::to_string(c.size));
            const int32_t layerWidth = int32_t(m_window->width() * c.size);
            const int32_t layerHeight = int32_t(m_window->height() * c.size);
            EaglLayer layer(layerWidth, layerHeight);
            layer.setDrawableProperties({false, c.format});
            CountingSink sink;
            layer.setFrameSink(&sink);
            layer.showInWindow(m_window->nativeWindow(), c.samples);
            ASSERT_TRUE(drawAndPresent(*context, layer));
            EXPECT_EQ(sink.frames, 0) << "read back";
            EXPECT_NE(layer.windowSurface(), nullptr);
            EXPECT_EQ(wrongWindowPixels(layerWidth, layerHeight), 0);
            EXPECT_EQ(EaglContext::current(), nullptr) << "the caller's current context stays";
        }
    }
}

// A context of another display, or a window whose surface cannot be made,
// hands the frame read back to the sink (which shows it through SDL's
// window surface in the shell); the refusal is logged once.
TEST_F(EaglWindowTest, FramesTheContextCannotDrawIntoTheWindowAreReadBack)
{
    struct Case {
        const char* name;
        bool windowDisplay;
        int32_t samples;
        bool logged;
    };
    for (const Case& c : {Case{"surfaceless context", false, 0, false}, Case{"no such sample count", true, 64, true}}) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<EaglContext> context = contextOf(c.windowDisplay ? m_window->nativeWindow().display : nullptr);
        ASSERT_NE(context, nullptr);
        EaglLayer layer(m_window->width(), m_window->height());
        CountingSink sink;
        layer.setFrameSink(&sink);
        layer.showInWindow(m_window->nativeWindow(), c.samples);
        const size_t linesBefore = m_alerts.logLines().size();
        ASSERT_TRUE(drawAndPresent(*context, layer));
        ASSERT_TRUE(drawAndPresent(*context, layer));
        EXPECT_EQ(sink.frames, 2);
        EXPECT_EQ(sink.first, 0xff000000 | kTopLeft) << std::hex << sink.first;
        EXPECT_EQ(m_alerts.logLines().size() - linesBefore, c.logged ? 1u : 0u);
    }
}

} // namespace
} // namespace host
