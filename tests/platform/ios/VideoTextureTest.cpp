// The GL display context's video textures on Mesa's OpenGL ES: plane and
// texture sizes, the rows decoders write, uploads after a lost context, the
// producer's frame queue and the plane's conversion of its frame into an
// RGBA texture.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "host/eagl/EaglContext.h"
#include "platform/ios/BlitProgramSet.h"
#include "platform/ios/FrameTextureQueue.h"
#include "platform/ios/GLQueuedVideoPlane.h"
#include "platform/ios/VideoFrameTexture.h"
#include "platform/ios/VideoTextureHost.h"
#include "player/core/player/GLResourceList.h"
#include "tests/host/GlApiWrapper.h"
#include "tests/platform/ios/GlTestFramebuffer.h"

namespace vyr {
namespace {

using coreplayer::SRECT;

// The display context's side, over the test's EGL context.
class EaglVideoHost final : public VideoTextureHost {
public:
    explicit EaglVideoHost(host::EaglContext& context) : m_context(context) {}
    const host::GlApi& gl() override { return m_context.gl(); }
    bool videoTexturesPowerOfTwo() override { return powerOfTwo; }
    // Reads glGetError until it reports nothing, because GL can hold several error flags at once
    // and one left behind would be blamed on a later call. The last error found is returned,
    // unless a test has injected one.
    uint32_t checkGLErrors() override
    {
        uint32_t last = 0;
        for (GLenum error = gl().glGetError(); error != GL_NO_ERROR; error = gl().glGetError())
            last = error;
        // The exchange clears the injected error, so exactly one check fails and the following one
        // reports the real state again.
        return injectedError != 0 ? std::exchange(injectedError, 0u) : last;
    }
    void setVideoViewport(int32_t width, int32_t height) override { gl().glViewport(0, 0, width, height); }
    // The names are only collected; no GL call deletes them here.
    void retireTextures(std::vector<GLuint> names) override { retired.insert(retired.end(), names.begin(), names.end()); }

    // Read on each call of videoTexturesPowerOfTwo(), so a test can change it between two textures
    // of the same host.
    bool powerOfTwo = false;
    std::vector<GLuint> retired;
    // The error the next check reports, as a driver out of memory would.
    uint32_t injectedError = 0;

private:
    host::EaglContext& m_context;
};

// The resources of a context that is lost and comes back.
class TestResources : public coreplayer::GLResourceList {};

// Gives each test a current OpenGL ES 2 context, a host over it and a resource list. The tests are
// skipped where EGL cannot make such a context.
class VideoTextureTest : public testing::Test {
protected:
    void SetUp() override
    {
        host::GraphicsError error;
        eagl = host::EaglContext::create(host::EaglContext::Api::kGles2, &error);
        // A skip returns from SetUp at once and the test body does not run, but TearDown still
        // does, with eagl and videoHost null.
        if (!eagl)
            GTEST_SKIP() << "EGL cannot make an OpenGL ES 2 context: " << error.call << " " << error.text();
        ASSERT_TRUE(host::EaglContext::setCurrent(eagl.get(), &error)) << error.text();
        videoHost = std::make_unique<EaglVideoHost>(*eagl);
    }
    // Leaves no context current before the members are destroyed. That is why the tests release
    // their textures at the end of their own bodies, while GL calls still reach the context.
    void TearDown() override
    {
        host::GraphicsError error;
        host::EaglContext::setCurrent(nullptr, &error);
    }

    const host::GlApi& gl() const { return eagl->gl(); }

    // Declared before videoHost, which keeps a reference to the context: members are destroyed in
    // reverse order, so the host goes first.
    std::shared_ptr<host::EaglContext> eagl;
    std::unique_ptr<EaglVideoHost> videoHost;
    TestResources resources;
};

// A frame of planar 4:2:0 whose bytes tell where they came from.
struct YuvFrame {
    // Chroma sides are halved rounding up, so an odd row or column still has its sample: 6 x 5
    // luma gives 3 x 3 chroma, 9 bytes in each plane. v takes its size from u, which works because
    // u is declared first.
    YuvFrame(int32_t width, int32_t height)
        : w(width), h(height), y(size_t(width * height)), u(size_t((width + 1) / 2 * ((height + 1) / 2))),
          v(u.size())
    {
        // The values wrap at 256. Each plane has its own step and start, so a byte taken from the
        // wrong plane or place mostly shows: y begins 1, 8, 15, u begins 2, 7, 12 and v begins
        // 200, 203, 206.
        for (size_t i = 0; i < y.size(); ++i)
            y[i] = uint8_t(i * 7 + 1);
        for (size_t i = 0; i < u.size(); ++i) {
            u[i] = uint8_t(i * 5 + 2);
            v[i] = uint8_t(i * 3 + 200);
        }
    }
    // The pointers lead into this frame's vectors, so the result is good only while the frame
    // lives. Rows are packed: for a width of 6 the strides are 6 and 3.
    coreplayer::YuvPlanes planes() const
    {
        coreplayer::YuvPlanes p;
        p.y = y.data();
        p.u = u.data();
        p.v = v.data();
        p.yStride = w;
        p.uvStride = (w + 1) / 2;
        return p;
    }
    int32_t w;
    int32_t h;
    std::vector<uint8_t> y;
    std::vector<uint8_t> u;
    std::vector<uint8_t> v;
};

// Each side is raised on its own, and chroma is half the raised luma rather than half the frame:
// 100 x 50 becomes 128 x 64 with chroma 64 x 32. With powers of two 320 becomes 512, while 240
// becomes 256 under either rule.
TEST_F(VideoTextureTest, PlaneTexturesAreFrameSizesRaisedToMultiplesOf32OrPowersOfTwo)
{
    const struct {
        const char* name;
        int32_t width;
        int32_t height;
        bool powerOfTwo;
        uint32_t flags;
        int32_t lumaWidth, lumaHeight;
        GLenum lumaFormat;
        int32_t chromaWidth, chromaHeight;
    } cases[] = {
        {"320 x 240", 320, 240, false, 0, 320, 256, GL_LUMINANCE, 160, 128},
        {"320 x 240, powers of two", 320, 240, true, 0, 512, 256, GL_LUMINANCE, 256, 128},
        {"100 x 50", 100, 50, false, 0, 128, 64, GL_LUMINANCE, 64, 32},
        {"luminance with alpha", 320, 240, false, VideoFrameTexture::kLumaAlpha, 320, 256, GL_LUMINANCE_ALPHA, 160,
         128},
    };
    for (const auto& c : cases) {
        videoHost->powerOfTwo = c.powerOfTwo;
        VideoFrameTexture texture(*videoHost, &resources, c.flags);
        texture.setFrameSize(c.width, c.height);
        // Made before prepareVideoFrame() so that it counts the calls that create the textures.
        host::GlApiWrapper wrapper(*eagl);
        ASSERT_TRUE(texture.prepareVideoFrame()) << c.name;
        const VideoTexturePlanes& planes = texture.planes();
        ASSERT_EQ(planes.planeCount(), 2) << c.name;
        EXPECT_EQ(planes.plane(0).width, c.lumaWidth) << c.name;
        EXPECT_EQ(planes.plane(0).height, c.lumaHeight) << c.name;
        EXPECT_EQ(planes.plane(0).format, c.lumaFormat) << c.name;
        EXPECT_EQ(planes.plane(1).width, c.chromaWidth) << c.name;
        EXPECT_EQ(planes.plane(1).height, c.chromaHeight) << c.name;
        // Chroma is a single plane of two bytes a texel, which is why there are two planes and not
        // three.
        EXPECT_EQ(planes.plane(1).format, GLenum(GL_LUMINANCE_ALPHA)) << c.name;
        EXPECT_EQ(texture.textureWidth(), c.lumaWidth) << c.name;
        EXPECT_FLOAT_EQ(planes.inverseHeight(), 1.0f / float(c.lumaHeight)) << c.name;
        // Each texture is made once, from its grey plane.
        EXPECT_EQ(wrapper.calls("glTexImage2D"), 2) << c.name;
        EXPECT_EQ(wrapper.calls("glTexSubImage2D"), 0) << c.name;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(planes.plane(0).pixels) % 32, 0u) << c.name;
        // Until a frame is written the planes hold the grey 0x7f, so the new textures get defined
        // contents.
        EXPECT_EQ(planes.plane(1).pixels[0], 0x7f) << c.name;
        EXPECT_EQ(texture.textureFlags(), c.flags ? 0x54u : 0x48u) << c.name;
        EXPECT_EQ(texture.programType(), BlitProgramSet::kYuvTwoPlanes) << c.name;
        texture.releaseTextures();
    }
}

TEST_F(VideoTextureTest, AFrameOfAnotherSizeGetsNewPlanesAndTextures)
{
    VideoFrameTexture texture(*videoHost, &resources, 0);
    texture.setFrameSize(64, 48);
    ASSERT_TRUE(texture.prepareVideoFrame());
    const YuvFrame small(64, 48);
    texture.writeYUVRows(small.planes(), 0, 48);
    // Rows of the new size before the planes follow it are not written.
    texture.setFrameSize(640, 480);
    const YuvFrame big(640, 480);
    texture.writeYUVRows(big.planes(), 0, 480);
    // Byte 64 starts the second row of the 64-wide plane. small.y[64] is 64 * 7 + 1 = 449, stored
    // as 193; the second row of the big frame would have put big.y[640] there, which is 129.
    EXPECT_EQ(texture.planes().plane(0).pixels[64], small.y[64]) << "the second row kept the small frame's";

    host::GlApiWrapper wrapper(*eagl);
    ASSERT_TRUE(texture.prepareVideoFrame());
    EXPECT_EQ(wrapper.calls("glDeleteTextures"), 1) << "both old textures at once";
    EXPECT_EQ(wrapper.calls("glGenTextures"), 2);
    EXPECT_EQ(texture.planes().plane(0).width, 640);
    EXPECT_EQ(texture.planes().plane(0).height, 480);
    texture.writeYUVRows(big.planes(), 0, 480);
    EXPECT_TRUE(texture.planes().hasFrame());
    // The last luma byte of the frame. 640 and 480 are already multiples of 32, so plane and frame
    // have the same row length and the same index serves both.
    EXPECT_EQ(texture.planes().plane(0).pixels[479 * 640 + 639], big.y[479 * 640 + 639]);
    // Two chroma planes of a quarter of the luma each add half: 307200 + 153600 = 460800 bytes.
    EXPECT_EQ(texture.frameBytes(), 640 * 480 * 3 / 2);

    // The same size again keeps what it has.
    wrapper.resetCalls();
    ASSERT_TRUE(texture.prepareVideoFrame());
    EXPECT_EQ(wrapper.calls("glGenTextures"), 0);
    texture.releaseTextures();
}

// 40000 x 40000 is 1.6 billion texels, which a signed 32-bit count still holds, but at four bytes
// each it is 6.4 billion bytes, which no 32-bit count does. A refused size must leave the texture
// without planes.
TEST_F(VideoTextureTest, SizesBeyondTheAllocationLimitAreRefused)
{
    const struct {
        const char* name;
        int32_t width;
        int32_t height;
    } cases[] = {
        {"over 4 GB of texture", 40000, 40000},
        {"a side beyond any texture", 1 << 30, 2},
        {"no size", 0, 240},
        {"a negative size", -320, 240},
    };
    for (const auto& c : cases) {
        VideoFrameTexture texture(*videoHost, &resources, 0);
        texture.setFrameSize(c.width, c.height);
        EXPECT_FALSE(texture.prepareVideoFrame()) << c.name;
        EXPECT_FALSE(texture.hasPlanes()) << c.name;
    }
    FrameTextureQueue queue;
    queue.setSize(40000, 40000);
    uint8_t* pixels = nullptr;
    int64_t rowBytes = 0;
    // setSize() returns nothing, so the refusal appears here, even though the region asked for is
    // a single pixel.
    EXPECT_FALSE(queue.getWriteBuffer(SRECT{0, 1, 0, 1}, &pixels, &rowBytes));
}

// A 6 x 5 frame lies in a larger plane, so the edge of the picture is inside the texture. The
// texels just past that edge repeat the picture, because a smooth filter reads them too and would
// otherwise mix in the grey of the unused plane.
TEST_F(VideoTextureTest, RowsAreCopiedWithASpareTexelAndAnOddLastRowTwice)
{
    VideoFrameTexture texture(*videoHost, &resources, 0);
    texture.setFrameSize(6, 5);
    ASSERT_TRUE(texture.prepareVideoFrame());
    const YuvFrame frame(6, 5);
    // In two batches, the second cut at the frame's last row.
    texture.writeYUVRows(frame.planes(), 0, 3);
    // Ten rows from row 3 are asked for but only rows 3 and 4 exist. The planes point at the start
    // of the frame in both batches; the first-row argument selects the source row as well as the
    // target row.
    texture.writeYUVRows(frame.planes(), 3, 10);
    const VideoTexturePlanes& planes = texture.planes();
    const VideoTexturePlanes::Plane& luma = planes.plane(0);
    const VideoTexturePlanes::Plane& chroma = planes.plane(1);
    for (int32_t row = 0; row < 5; ++row) {
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(luma.pixels[row * luma.rowBytes + x], frame.y[size_t(row * 6 + x)]) << row << "," << x;
        EXPECT_EQ(luma.pixels[row * luma.rowBytes + 6], frame.y[size_t(row * 6 + 5)]) << "spare texel of " << row;
    }
    // Runs to 6 inclusive, so the spare texel is repeated in the extra row too and the corner is
    // covered.
    for (int32_t x = 0; x <= 6; ++x)
        EXPECT_EQ(luma.pixels[5 * luma.rowBytes + x], luma.pixels[4 * luma.rowBytes + x]) << "last row again";
    for (int32_t row = 0; row < 3; ++row) {
        for (int32_t x = 0; x < 3; ++x) {
            // U and V alternate: texel x has U at byte 2x and V at 2x + 1, the two channels of a
            // luminance-alpha texture.
            EXPECT_EQ(chroma.pixels[row * chroma.rowBytes + 2 * x], frame.u[size_t(row * 3 + x)]);
            EXPECT_EQ(chroma.pixels[row * chroma.rowBytes + 2 * x + 1], frame.v[size_t(row * 3 + x)]);
        }
        EXPECT_EQ(chroma.pixels[row * chroma.rowBytes + 6], frame.u[size_t(row * 3 + 2)]) << "spare texel";
    }
    // Eight bytes are four texels: the three of the picture and the spare one.
    for (int32_t x = 0; x < 8; ++x)
        EXPECT_EQ(chroma.pixels[3 * chroma.rowBytes + x], chroma.pixels[2 * chroma.rowBytes + x]) << "last row again";
    EXPECT_EQ(luma.pixels[6 * luma.rowBytes], 0x7f) << "nothing below";
    EXPECT_TRUE(planes.hasFrame());
    EXPECT_TRUE(planes.needsUpload());

    // A batch starting past the frame writes nothing.
    VideoFrameTexture later(*videoHost, &resources, 0);
    later.setFrameSize(6, 5);
    ASSERT_TRUE(later.prepareVideoFrame());
    // Row 5 is the first past the rows 0 to 4. Nothing is copied, so the texture must not claim to
    // have a frame.
    later.writeYUVRows(frame.planes(), 5, 4);
    EXPECT_FALSE(later.planes().hasFrame());
    texture.releaseTextures();
    later.releaseTextures();
}

TEST_F(VideoTextureTest, RgbRowsOf24BitsGetAnAlphaOf255)
{
    VideoFrameTexture texture(*videoHost, &resources, 0);
    texture.setFrameSize(2, 2);
    // Replaces the two YUV planes by one of four bytes a pixel, without a call of
    // prepareVideoFrame() first.
    ASSERT_TRUE(texture.switchToRgba());
    EXPECT_EQ(texture.programType(), BlitProgramSet::kCopySwapRedBlue);
    ASSERT_EQ(texture.planes().planeCount(), 1);
    // Each row is two pixels of three bytes and two bytes of padding, 8 in all. The padding must
    // not reach the plane, so the second row starts with 7.
    const uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    texture.writeRGBRows(rgb, 8, true);
    const VideoTexturePlanes::Plane& plane = texture.planes().plane(0);
    const uint8_t wanted[2][8] = {{1, 2, 3, 255, 4, 5, 6, 255}, {7, 8, 9, 255, 10, 11, 12, 255}};
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t i = 0; i < 8; ++i)
            EXPECT_EQ(plane.pixels[row * plane.rowBytes + i], wanted[row][i]) << row << "," << i;
    const uint8_t rgba[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // With four-byte pixels the alpha comes from the source: byte 3 is now 4, where the 24-bit
    // rows had left 255.
    texture.writeRGBRows(rgba, 8, false);
    EXPECT_EQ(plane.pixels[3], 4);
    EXPECT_EQ(plane.pixels[plane.rowBytes + 7], 16);
    texture.releaseTextures();
}

// The plane in memory outlives the texture, so the last frame can be uploaded again without the
// decoder writing it a second time.
TEST_F(VideoTextureTest, AfterALostContextABindMakesTheTexturesAgainAndUploadsTheLastFrame)
{
    VideoFrameTexture texture(*videoHost, &resources, 0);
    texture.setFrameSize(32, 32);
    EXPECT_FALSE(texture.bind(0, VideoFrameTexture::kSmoothFilter)) << "no frame yet";
    ASSERT_TRUE(texture.switchToRgba());
    std::vector<uint8_t> frame(32 * 32 * 4);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint8_t(i * 13);
    texture.writeRGBRows(frame.data(), 32 * 4, false);
    {
        host::GlApiWrapper wrapper(*eagl);
        ASSERT_TRUE(texture.bind(0, VideoFrameTexture::kSmoothFilter));
        EXPECT_EQ(wrapper.calls("glTexSubImage2D"), 1) << "the frame uploaded";
        wrapper.resetCalls();
        ASSERT_TRUE(texture.bind(0, VideoFrameTexture::kSmoothFilter));
        EXPECT_EQ(wrapper.calls("glTexSubImage2D"), 0) << "nothing new";

        // The context goes with its textures: nothing is deleted.
        resources.releaseAll();
        EXPECT_EQ(wrapper.calls("glDeleteTextures"), 0);
        EXPECT_FALSE(texture.planes().texturesMade());
        wrapper.resetCalls();
        ASSERT_TRUE(texture.bind(0, VideoFrameTexture::kSmoothFilter));
        EXPECT_EQ(wrapper.calls("glGenTextures"), 1);
        EXPECT_EQ(wrapper.calls("glTexImage2D"), 1) << "made from the plane";
        EXPECT_EQ(wrapper.calls("glTexSubImage2D"), 1) << "then the last frame";
    }
    // The texture holds the frame: read back through a framebuffer.
    GLuint framebuffer = 0;
    gl().glGenFramebuffers(1, &framebuffer);
    gl().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.planes().plane(0).texture,
                                0);
    ASSERT_EQ(gl().glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    std::vector<uint8_t> read(frame.size());
    gl().glReadPixels(0, 0, 32, 32, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    // The frame is 32 x 32, so it fills its texture exactly, and glReadPixels returns the rows in
    // the order they were uploaded. The bytes can be compared without flipping or cropping.
    EXPECT_EQ(read, frame);
    gl().glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl().glDeleteFramebuffers(1, &framebuffer);
    texture.releaseTextures();
}

TEST_F(VideoTextureTest, AnUploadThatMeetsAGLErrorFailsAndIsTriedAgain)
{
    VideoFrameTexture texture(*videoHost, &resources, 0);
    texture.setFrameSize(32, 32);
    ASSERT_TRUE(texture.switchToRgba());
    const std::vector<uint8_t> first(32 * 32 * 4, 0x40);
    texture.writeRGBRows(first.data(), 32 * 4, false);
    ASSERT_TRUE(texture.prepareFrameTexture());
    EXPECT_FALSE(texture.planes().needsUpload());

    const std::vector<uint8_t> second(32 * 32 * 4, 0x90);
    texture.writeRGBRows(second.data(), 32 * 4, false);
    // Set just before the upload, so that the error check of this upload is the one that consumes
    // it.
    videoHost->injectedError = GL_OUT_OF_MEMORY;
    EXPECT_FALSE(texture.prepareFrameTexture()) << "the frame is not in the texture";
    // The frame stays marked for upload after the failure; if the mark were cleared, the texture
    // would go on showing the first frame.
    EXPECT_TRUE(texture.planes().needsUpload());
    {
        host::GlApiWrapper wrapper(*eagl);
        EXPECT_TRUE(texture.prepareFrameTexture());
        EXPECT_EQ(wrapper.calls("glTexSubImage2D"), 1) << "uploaded again";
    }
    EXPECT_FALSE(texture.planes().needsUpload());
    texture.releaseTextures();
}

TEST_F(VideoTextureTest, TheQueueClampsItsRectanglesChecksTheRegionAndDrawsNothingWithoutASubmit)
{
    FrameTextureQueue queue;
    BlitProgramSet programs;
    // Scale and offset from pixels of the 8 x 8 target to clip space: x 0 to 8 becomes -1 to 1,
    // and y 0 to 8 becomes 1 to -1, so y counts down from the top.
    const float projection[4] = {2.0f / 8, -2.0f / 8, -1, 1};
    {
        host::GlApiWrapper wrapper(*eagl);
        queue.draw(gl(), coreplayer::SPOINT{}, programs, projection);
        EXPECT_EQ(wrapper.totalCalls(), 0);
    }
    queue.setSize(4, 4);
    uint8_t* pixels = nullptr;
    int64_t rowBytes = 0;
    const struct {
        const char* name;
        // The order is left, right, top, bottom, with right and bottom exclusive: {1, 3, 2, 4} is
        // columns 1 and 2 of rows 2 and 3.
        SRECT region;
        bool taken;
    } regions[] = {
        {"the whole buffer", {0, 4, 0, 4}, true},
        {"a part", {1, 3, 2, 4}, true},
        {"past the right edge", {2, 5, 0, 1}, false},
        {"below the buffer", {0, 1, 3, 5}, false},
        {"left of it", {-1, 1, 0, 1}, false},
        {"inverted", {3, 1, 0, 1}, false},
        {"empty", SRECT(), false},
    };
    for (const auto& r : regions)
        EXPECT_EQ(queue.getWriteBuffer(r.region, &pixels, &rowBytes), r.taken) << r.name;
    uint8_t* base = nullptr;
    ASSERT_TRUE(queue.getWriteBuffer(SRECT{0, 4, 0, 4}, &base, &rowBytes));
    EXPECT_EQ(rowBytes, 16);
    ASSERT_TRUE(queue.getWriteBuffer(SRECT{1, 3, 2, 4}, &pixels, &rowBytes));
    // The pointer is to the region's first pixel, not the buffer's: two rows of 16 bytes and one
    // pixel of 4 make 36 bytes. The row length remains that of the whole buffer.
    EXPECT_EQ(pixels, base + 2 * 16 + 4);
    // Opaque blue in B, G, R, A order.
    for (int32_t i = 0; i < 16; ++i) {
        base[4 * i] = 0xff;
        base[4 * i + 1] = 0;
        base[4 * i + 2] = 0;
        base[4 * i + 3] = 0xff;
    }
    // Nine pairs are more than the queue keeps. Index 3 is the last one kept and index 4 the first
    // one dropped; each has a place of its own on the screen, so the pixels show where the cut
    // falls.
    SRECT textureRects[9];
    SRECT screenRects[9];
    for (int32_t i = 0; i < 9; ++i) {
        textureRects[i] = SRECT{0, 4, 0, 4};
        screenRects[i] = SRECT{0, 2, 0, 2};
    }
    screenRects[3] = SRECT{2, 4, 2, 4};
    screenRects[4] = SRECT{6, 8, 6, 8};
    queue.submit(textureRects, screenRects, 9);
    EXPECT_EQ(queue.count(), FrameTextureQueue::kMostRects);
    EXPECT_EQ(queue.drawIndex(), 1);

    GlTestFramebuffer target(gl(), 8, 8);
    gl().glClearColor(0, 0, 0, 0);
    gl().glClear(GL_COLOR_BUFFER_BIT);
    {
        host::GlApiWrapper wrapper(*eagl);
        // The point is added to each screen rectangle: 0 to 2 covers pixels 1 and 2, and 2 to 4
        // covers pixels 3 and 4. The dropped pair would have reached pixel 7.
        queue.draw(gl(), coreplayer::SPOINT{1, 1}, programs, projection);
        EXPECT_EQ(wrapper.calls("glDrawElements"), 4);
    }
    // Rows from the top: the first pair at (1, 1), the fourth at (3, 3); the
    // fifth pair was never kept.
    const std::vector<uint32_t> shown = target.topDownPixels();
    // The read-back value has red in its top byte and alpha in its lowest, so 0x0000ffff is opaque
    // blue, although blue was the first byte in the buffer.
    EXPECT_EQ(shown[size_t(1 * 8 + 1)], 0x0000ffffu);
    EXPECT_EQ(shown[size_t(4 * 8 + 4)], 0x0000ffffu);
    EXPECT_EQ(shown[size_t(7 * 8 + 7)], 0u);
    EXPECT_EQ(shown[0], 0u);
    queue.deleteTextures(gl());
    queue.clear();
    EXPECT_EQ(queue.count(), 0);
    programs.deleteAll(gl());
}

// 64 x 64 needs no raising, so the texture has no unused edge, and each target pixel falls on
// exactly one texel. Only then can the converted bytes equal the source.
TEST_F(VideoTextureTest, ConvertingAFrameOfMultiplesOf32IsAPlainCopy)
{
    GLQueuedVideoPlane plane(*videoHost, nullptr, &resources);
    plane.resizeBuffers(64, 64);
    auto* slot = static_cast<VideoPlaneTexture*>(plane.acquireBuffer(64, 64));
    ASSERT_NE(slot, nullptr);
    {
        // The decoder's thread switches the format: no GL work there.
        host::GlApiWrapper wrapper(*eagl);
        ASSERT_TRUE(slot->switchToRgba());
        EXPECT_EQ(wrapper.totalCalls(), 0);
    }
    std::vector<uint8_t> frame(64 * 64 * 4);
    // A row is 256 bytes, so i * 29 alone would repeat in every row. Mixing in i >> 8, the row
    // number, makes rows differ, and a flipped or shifted picture is noticed.
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint8_t((i * 29) ^ (i >> 8));
    slot->writeRGBRows(frame.data(), 64 * 4, false);
    ASSERT_TRUE(plane.showFrame(slot));
    EXPECT_TRUE(plane.changed());

    const ColourMatrixRecord identity;
    // A refused size must not use up the frame: the conversion at 64 x 64 below still has to find
    // it waiting.
    EXPECT_FALSE(plane.convertFrameToTexture(identity, 0, 64, BlitProgramSet::kCopy, 0, 1, 1)) << "no size";
    EXPECT_FALSE(plane.convertFrameToTexture(identity, 64, 0, BlitProgramSet::kCopy, 0, 1, 1))
        << "the frame is still to convert";
    GLint before = 0;
    gl().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &before);
    ASSERT_TRUE(plane.convertFrameToTexture(identity, 64, 64, BlitProgramSet::kCopy, 0, 1, 1));
    GLint after = 0;
    gl().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
    EXPECT_EQ(after, before) << "the framebuffer bound before is bound again";
    EXPECT_EQ(plane.convertedWidth(), 64);
    {
        host::GlApiWrapper wrapper(*eagl);
        // Success here means that the converted texture is current. With no new frame shown since,
        // the call returns true without touching GL.
        EXPECT_TRUE(plane.convertFrameToTexture(identity, 64, 64, BlitProgramSet::kCopy, 0, 1, 1));
        EXPECT_EQ(wrapper.totalCalls(), 0) << "nothing new to convert";
    }
    gl().glBindFramebuffer(GL_FRAMEBUFFER, plane.convertedFramebuffer());
    std::vector<uint8_t> read(frame.size());
    gl().glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    gl().glBindFramebuffer(GL_FRAMEBUFFER, GLuint(before));
    EXPECT_EQ(read, frame);
}

} // namespace
} // namespace vyr
