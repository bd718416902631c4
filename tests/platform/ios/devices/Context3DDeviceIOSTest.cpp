// The phone's 3D device on Mesa: the GL device, whose video textures are
// the phone's. Outside movie mode such a texture shows its stream's
// picture as the GL device's own does; while a movie plays, draws sample
// the movie's newest frame instead (texture 0 before the first), and once
// the movie stops the stream's picture is drawn again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/videotexture/PixelBuffer.h"
#include "host/videotexture/VideoTextureController.h"
#include "platform/ios/devices/Context3DDeviceIOS.h"
#include "platform/ios/devices/VideoTextureIOS.h"
#include "player/media/video/yuv/YuvColorTable.h"
#include "player/media/video/yuv/YuvKernels.h"
#include "tests/platform/ios/devices/RecordingMovieController.h"
#include "tests/player/gpu/device3dgl/DeviceGLFixture.h"

namespace vyr {
namespace {

using coreplayer::DeviceVideoTexture;
using coreplayer::GLTextureBinding;

// A movie frame of one colour, 0xAARRGGBB, in the player's BGRA bytes.
std::shared_ptr<host::PixelBuffer> flatFrame(int32_t width, int32_t height, uint32_t colour)
{
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < width * height; ++i)
        bytes.insert(bytes.end(), {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), uint8_t(colour >> 24)});
    return std::make_shared<host::PixelBuffer>(width, height, std::move(bytes));
}

int32_t worstChannel(uint32_t a, uint32_t b)
{
    int32_t worst = 0;
    for (int32_t shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int32_t(a >> shift & 0xff) - int32_t(b >> shift & 0xff)));
    return worst;
}

class Context3DDeviceIOSTest : public coreplayer::testing3d::DeviceGLFixture {
protected:
    static constexpr int32_t kSide = 32;

    void SetUp() override
    {
        DeviceGLFixture::SetUp();
        if (IsSkipped())
            return;
        stopDevice();
        device = std::make_unique<Context3DDeviceIOS>(surface.get(), -1, context.get(), [this] {
            auto made = std::make_unique<RecordingController>(&calls);
            controller = made.get();
            return made;
        });
        ASSERT_TRUE(device->initialize());
    }

    Context3DDeviceIOS& phoneDevice() { return static_cast<Context3DDeviceIOS&>(*device); }

    // A picture of one YUV colour into the texture's frame surface, as a
    // decoder hands it over; answers the player's software conversion of it.
    uint32_t decodePicture(VideoTextureIOS& texture, uint8_t y, uint8_t u, uint8_t v)
    {
        const std::vector<uint8_t> luma(size_t(kSide) * kSide, y);
        const std::vector<uint8_t> blue(size_t(kSide / 2) * (kSide / 2), u);
        const std::vector<uint8_t> red(size_t(kSide / 2) * (kSide / 2), v);
        coreplayer::YuvPlanes planes;
        planes.y = luma.data();
        planes.u = blue.data();
        planes.v = red.data();
        planes.yStride = kSide;
        planes.uvStride = kSide / 2;
        EXPECT_TRUE(texture.lock(nullptr));
        texture.uploadPlanes(planes, kSide, kSide, kSide);
        texture.commit();
        // The decoder names no colour space: BT.601 in video range.
        coreplayer::YuvColorTable* table = coreplayer::YuvColorTable::create(coreplayer::kColorMatrixBt601, false);
        EXPECT_NE(table, nullptr);
        const uint32_t converted = table ? coreplayer::convertPixel(*table, planes, 0, 0) | 0xff000000u : 0;
        coreplayer::YuvColorTable::destroy(table);
        return converted;
    }

    // A blue clear, then a quad over the whole back buffer sampling the
    // texture nearest; the pixel at its centre as 0xAARRGGBB.
    uint32_t drawSampled(VideoTextureIOS* texture)
    {
        if (!m_sampled) {
            m_sampled = program("agal 1 vertex\nmov o0, a0\nmov v0, a1\n",
                                "agal 1 fragment\ntex t0, v0, s0<2d,nearest,mipnone,clamp>\nmov o0, t0\n");
            m_quad = vertices({-1, -1, 0, 0, 1, 1, -1, 0, 1, 1, 1, 1, 0, 1, 0, -1, 1, 0, 0, 0}, 5);
            m_indices = indices({0, 1, 2, 0, 2, 3});
        }
        EXPECT_TRUE(clear(0, 0, 1, 1));
        device->setProgram(m_sampled);
        device->setVertexStream(0, m_quad, 0, coreplayer::device3d::kFloat3, nullptr);
        device->setVertexStream(1, m_quad, 3, coreplayer::device3d::kFloat2, nullptr);
        EXPECT_TRUE(device->setTexture(0, texture, nullptr));
        EXPECT_TRUE(device->drawTriangles(m_indices, 2, 0, false, 0, false));
        return surface->pixel(kSide / 2, kSide / 2);
    }

    // A movie playing on the texture, its first frame drawn; the frame's
    // texture name.
    GLuint showMovie(VideoTextureIOS* texture, const char* url)
    {
        EXPECT_EQ(texture->playMovie(url, nullptr, nullptr), 0);
        controller->frame = flatFrame(4, 4, 0xff00ff00);
        EXPECT_EQ(drawSampled(texture), 0xff00ff00u);
        const GLuint name = texture->textureName();
        EXPECT_TRUE(context->loadedGl().glIsTexture(name));
        return name;
    }

    RecordingController* controller = nullptr;
    std::vector<std::string> calls;

private:
    coreplayer::Context3DProgramGL* m_sampled = nullptr;
    coreplayer::Context3DVertexBufferGL* m_quad = nullptr;
    coreplayer::Context3DIndexBufferGL* m_indices = nullptr;
};

TEST_F(Context3DDeviceIOSTest, ItsVideoTexturesAreThePhonesOnItsResourceList)
{
    EXPECT_EQ(phoneDevice().eaglContext(), context.get());
    DeviceVideoTexture* made = hold(device->createVideoTexture());
    ASSERT_EQ(made->kind(), coreplayer::device3d::kKindVideoTexture);
    auto* phone = static_cast<VideoTextureIOS*>(made);
    EXPECT_NE(std::ranges::find(device->resources(), made), device->resources().end());
    EXPECT_EQ(GLTextureBinding::of(made), static_cast<GLTextureBinding*>(phone));
    EXPECT_FALSE(made->isValid()) << "no picture and no movie";
    EXPECT_FALSE(phone->movieMode());
    GLenum target = 0;
    GLuint name = 99;
    phone->bind(&target, &name);
    EXPECT_EQ(target, GLenum(GL_TEXTURE_2D));
    EXPECT_EQ(name, 0u);
}

// Each step draws the texture and reads the quad's centre.
TEST_F(Context3DDeviceIOSTest, DrawsSampleTheStreamsPictureOutsideMovieModeAndTheMoviesNewestFrameInIt)
{
    configure(kSide, kSide);
    VideoTextureIOS* texture = hold(static_cast<VideoTextureIOS*>(device->createVideoTexture()));
    ASSERT_TRUE(texture->attachFrameSource());
    const uint32_t picture = decodePicture(*texture, 81, 90, 240);
    EXPECT_LE(worstChannel(drawSampled(texture), picture), 2) << "the stream's picture, as the GL device shows it";
    GLenum target = 0;
    GLuint pictureName = 0;
    texture->bind(&target, &pictureName);
    EXPECT_EQ(pictureName, texture->mainName);

    ASSERT_EQ(texture->playMovie("app:/clip.mp4", nullptr, nullptr), 0);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"setVideoTexture", "urlError"})) << "no caller may play it";
    EXPECT_TRUE(texture->isValid());
    EXPECT_EQ(drawSampled(texture), 0xff000000u) << "texture 0 before the movie's first frame";

    const struct {
        int32_t width, height;
        uint32_t colour;
    } frames[] = {{4, 4, 0xff00ff00}, {4, 4, 0xffff0000}, {8, 2, 0xffffff00}};
    GLuint last = 0;
    for (const auto& frame : frames) {
        controller->frame = flatFrame(frame.width, frame.height, frame.colour);
        EXPECT_EQ(drawSampled(texture), frame.colour) << std::hex << frame.colour;
        GLuint name = 0;
        texture->bind(&target, &name);
        EXPECT_EQ(name, texture->textureName());
        EXPECT_NE(name, last) << "each frame is a texture of its own";
        last = name;
    }

    texture->stopMovie();
    EXPECT_FALSE(context->loadedGl().glIsTexture(last)) << "the movie's texture went with it";
    EXPECT_LE(worstChannel(drawSampled(texture), picture), 2) << "the stream's picture again";
    texture->bind(&target, &pictureName);
    EXPECT_EQ(pictureName, texture->mainName);
}

// A second movie replaces the first, whose last frame's texture goes with
// its cache.
TEST_F(Context3DDeviceIOSTest, ASecondMovieLetsTheFirstMoviesTextureGo)
{
    configure(kSide, kSide);
    VideoTextureIOS* texture = hold(static_cast<VideoTextureIOS*>(device->createVideoTexture()));
    const GLuint first = showMovie(texture, "app:/first.mp4");
    ASSERT_EQ(texture->playMovie("app:/second.mp4", nullptr, nullptr), 0);
    EXPECT_FALSE(context->loadedGl().glIsTexture(first));
    EXPECT_EQ(texture->textureName(), 0u);
    EXPECT_EQ(drawSampled(texture), 0xff000000u) << "nothing of the first movie is drawn";
}

// The device goes first: the texture's movie ends while the device's
// context is still there.
TEST_F(Context3DDeviceIOSTest, ATextureWhoseDeviceGoesEndsItsMovie)
{
    configure(kSide, kSide);
    VideoTextureIOS* texture = hold(static_cast<VideoTextureIOS*>(device->createVideoTexture()));
    const GLuint name = showMovie(texture, "app:/clip.mp4");
    device->teardown();
    EXPECT_FALSE(texture->movieMode());
    EXPECT_FALSE(texture->isValid());
    EXPECT_FALSE(context->loadedGl().glIsTexture(name));
}

} // namespace
} // namespace vyr
