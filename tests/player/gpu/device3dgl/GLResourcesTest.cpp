/*
 * Exercises the GL device's textures, programs and buffers on a live GL context. Results are
 * checked by reading texels back through a framebuffer, by looking at the objects' own state, and
 * by counting GL calls through a GlApiWrapper. A test that needs a different GPU stops the device,
 * gives the wrapper its answers and then starts the device again, so the answers are in place when
 * the device asks. Such a test stops the device once more at its end, because the wrapper is a
 * local that goes away before the fixture tears down.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "player/gpu/device3d/DeviceTextureFormats.h"
#include "player/gpu/device3dgl/Context3DCubeTextureGL.h"
#include "player/gpu/device3dgl/Context3DTexture2DGL.h"
#include "player/gpu/device3dgl/GLTextureFormats.h"
#include "tests/host/GlApiWrapper.h"
#include "tests/player/gpu/device3dgl/DeviceGLFixture.h"

namespace coreplayer {
namespace {

using testing3d::DeviceGLFixture;

class GLResourcesTest : public DeviceGLFixture {
protected:
    // Level 0 of a 2D texture read through a framebuffer, bytes R, G, B, A.
    std::vector<uint8_t> readTexture(GLuint name, int32_t width, int32_t height, GLenum target = GL_TEXTURE_2D)
    {
        const host::GlApi& gl = context->loadedGl();
        GLuint framebuffer = 0;
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // A cube's faces are separate attachments, so a cube texture needs one of its face targets
        // here; GL_TEXTURE_2D fits plain textures only.
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, name, 0);
        // Four bytes a texel whatever the texture stores, since glReadPixels converts to RGBA
        // bytes. Rows are a multiple of four bytes, so GL's default pack alignment adds no
        // padding.
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        // This has to be an EXPECT: gtest's fatal assertions return without a value and do not
        // compile in a function that returns one.
        EXPECT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Framebuffer 0 is bound afterwards, not the one that was bound before the call, so code
        // that draws next must bind its own.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }
    Context3DTexture2DGL* texture(int32_t width, int32_t height, int32_t format, int32_t streaming = 0)
    {
        // The cast is unchecked and relies on the fixture's device making GL textures.
        return hold(static_cast<Context3DTexture2DGL*>(device->createTexture(width, height, format, false, streaming)));
    }
};

TEST_F(GLResourcesTest, BgraTexelsReachGLSwappedAndPackedOnesRotated)
{
    // Bytes blue, green, red, alpha as the script gives them.
    for (int32_t format : {device3d::kBgra, device3d::kBgraSrgb}) {
        SCOPED_TRACE(format);
        Context3DTexture2DGL* bgra = texture(2, 2, format);
        ASSERT_TRUE(bgra->isValid());
        // GL stores plain RGBA for both formats, so the swap of blue and red has to happen to the
        // bytes on their way in.
        EXPECT_EQ(bgra->glFormat.internalFormat, GLenum(GL_RGBA));
        const uint8_t texels[16] = {0x10, 0x20, 0x30, 0xff, 0x10, 0x20, 0x30, 0xff,
                                    0x10, 0x20, 0x30, 0xff, 0x10, 0x20, 0x30, 0xff};
        // The arguments after the data are the row pitch, here 2 texels of 4 bytes, and the mip
        // level.
        ASSERT_TRUE(bgra->upload(texels, 8, 0, 0));
        const std::vector<uint8_t> read = readTexture(bgra->mainName, 2, 2);
        EXPECT_EQ(read[0], 0x30);
        EXPECT_EQ(read[1], 0x20);
        EXPECT_EQ(read[2], 0x10);
        EXPECT_EQ(read[3], 0xff);
    }
    // A, R, G, B nibbles from the top: alpha 15, red 1, green 2, blue 3.
    Context3DTexture2DGL* packed = texture(2, 2, device3d::kBgraPacked4444);
    // Rotated left by four bits, 0xF123 becomes 0x123F, which is the R, G, B, A nibble order GL
    // takes for 4444 texels.
    const uint16_t texel = 0xF123;
    uint16_t texels[4] = {texel, texel, texel, texel};
    ASSERT_TRUE(packed->upload(reinterpret_cast<const uint8_t*>(texels), 4, 0, 0));
    // Reading back as bytes widens a nibble by 255 / 15 = 17, so 1 becomes 0x11 and 15 becomes
    // 0xff.
    const std::vector<uint8_t> read = readTexture(packed->mainName, 2, 2);
    EXPECT_EQ(read[0], 0x11);
    EXPECT_EQ(read[1], 0x22);
    EXPECT_EQ(read[2], 0x33);
    EXPECT_EQ(read[3], 0xff);
}

TEST_F(GLResourcesTest, FloatAndYCoCgFormatsGetNoStorage)
{
    for (int32_t format : {device3d::kRgFloat, device3d::kRgbaFloat, device3d::kRFloat, device3d::kRgHalfFloat,
                           device3d::kCompressedYCoCgAlpha, device3d::kCompressedYCoCgAlphaSrgb}) {
        SCOPED_TRACE(format);
        EXPECT_FALSE(texture(4, 4, format)->isValid());
    }
    // Near relatives of the refused formats still get storage, so the refusal is not one of all
    // half float or all packed textures.
    EXPECT_TRUE(texture(4, 4, device3d::kRgbaHalfFloat)->isValid());
    EXPECT_TRUE(texture(4, 4, device3d::kBgrPacked565)->isValid());
}

TEST_F(GLResourcesTest, BlockTexturesTakeTheKindsTheGpuHas)
{
    Context3DTexture2DGL* plain = texture(8, 8, device3d::kCompressed);
    ASSERT_TRUE(plain->isValid());
    // Kinds are single bits. Creation picked 0x01 for the plain format and picks 0x10 for the
    // alpha one below, and the internal format follows from the bit.
    EXPECT_EQ(plain->compressionKind(), 0x01);
    EXPECT_EQ(plain->glFormat.internalFormat, GLenum(GL_COMPRESSED_RGB_S3TC_DXT1_EXT));
    Context3DTexture2DGL* alpha = texture(8, 8, device3d::kCompressedAlpha);
    ASSERT_TRUE(alpha->isValid());
    EXPECT_EQ(alpha->compressionKind(), 0x10);
    // An ATF part of another family makes the storage again for its kind.
    plain->setCompressionKind(0x08);
    // The kind is set before allocate, which then chooses the internal format by it: 0x08 turns
    // the DXT1 storage into ETC2.
    ASSERT_TRUE(plain->allocate(false, 0));
    EXPECT_EQ(plain->glFormat.internalFormat, GLenum(GL_COMPRESSED_RGB8_ETC2));

    stopDevice();
    host::GlApiWrapper wrapper(*context);
    wrapper.answerString(GL_EXTENSIONS, "GL_IMG_texture_compression_pvrtc");
    startDevice(-1);
    // 0xcc is 0x04, 0x08, 0x40 and 0x80 together. The bits the two textures above were given, 0x01
    // and 0x10, are absent.
    EXPECT_EQ(device->textureCompressionSupport(), 0xccu);
    Context3DTexture2DGL* pvrtcOnly = texture(8, 8, device3d::kCompressed);
    EXPECT_FALSE(pvrtcOnly->isValid());
    // Creation does not fall back to 0x04 or 0x08 although the GPU has them: the texture keeps
    // kind 0 and no storage until a kind is set.
    EXPECT_EQ(pvrtcOnly->compressionKind(), 0);
    stopDevice();
}

// A plain TEST, since these functions work from their arguments and need no GL context.
TEST(GLTextureFormatsTest, CompressedLevelsCountWholeBlocks)
{
    struct Case {
        GLenum format;
        int32_t width;
        int32_t height;
        uint32_t bytes;
    };
    // S3TC and ETC2 round each side up to blocks of 4, so DXT1 at 8 x 4 is 2 blocks of 8 bytes, 16
    // in all. PVRTC at 4 bits a texel has a floor of 8 x 8 texels, so 1 x 1 already takes 8 * 8 /
    // 2 = 32 bytes and 16 x 8 takes 64.
    const Case cases[] = {
        {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 1, 1, 32},  {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 4, 4, 32},
        {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 16, 8, 64}, {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 1, 1, 16},
        {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 1, 1, 8},      {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 8, 4, 16},
        {GL_COMPRESSED_RGBA8_ETC2_EAC, 4, 4, 16},        {GL_COMPRESSED_RGB8_ETC2, 8, 8, 32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compressedLevelBytes(c.format, c.width, c.height), c.bytes) << c.format << " " << c.width;
    // Alpha formats look at the alpha kinds, plain ones at the colour kinds.
    EXPECT_EQ(compressedInternalFormat(device3d::kCompressedAlpha, 0x05), 0u);
    EXPECT_EQ(compressedInternalFormat(device3d::kCompressedAlphaSrgb, 0x80), GLenum(GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC));
    // 0x0C offers both 0x04 and 0x08, and PVRTC wins over ETC2. The sRGB format gets the linear
    // PVRTC enum here, while ETC2 above has an sRGB one.
    EXPECT_EQ(compressedInternalFormat(device3d::kCompressedSrgb, 0x0C), GLenum(GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG));
    // Zero means that no internal format fits the kinds given.
    EXPECT_EQ(compressedInternalFormat(device3d::kCompressed, 0x02), 0u);
}

TEST_F(GLResourcesTest, AStreamingLevelGoesToTheTexturesThatHoldIt)
{
    // A 16 x 16 texture has levels 0 to 4. Streaming texture i holds level i + 1 and the smaller
    // ones, so the four of them start at levels 1, 2, 3 and 4.
    Context3DTexture2DGL* streamed = texture(16, 16, device3d::kBgra, 4);
    ASSERT_TRUE(streamed->isValid());
    ASSERT_EQ(streamed->streamingNames.size(), 4u);
    // Sized for level 0; the smaller levels read just the front of it.
    std::vector<uint8_t> pixels(16 * 16 * 4, 0x80);
    // Levels arrive smallest first. Level 4 is one texel, hence a pitch of 4 bytes, and the pitch
    // doubles with each larger level.
    ASSERT_TRUE(streamed->upload(pixels.data(), 4, 4, 0));
    ASSERT_TRUE(streamed->upload(pixels.data(), 8, 3, 0));
    EXPECT_EQ(streamed->lowestCompleteLevel(), 3);
    // Levels 4 and 3 are there, so sampling moves to the texture whose largest level is 3, at
    // index 2.
    EXPECT_EQ(streamed->currentName, streamed->streamingNames[2]);
    // Wrapped only now, so the count below covers the upload of level 2 alone.
    host::GlApiWrapper wrapper(*context);
    ASSERT_TRUE(streamed->upload(pixels.data(), 16, 2, 0));
    EXPECT_EQ(wrapper.calls("glTexImage2D"), 3) << "the main texture and streaming textures 1 and 2";
    EXPECT_EQ(streamed->lowestCompleteLevel(), 2);
    EXPECT_EQ(streamed->currentName, streamed->streamingNames[1]);
    // With level 0 the main texture samples and the streaming ones go.
    ASSERT_TRUE(streamed->upload(pixels.data(), 32, 1, 0));
    ASSERT_TRUE(streamed->upload(pixels.data(), 64, 0, 0));
    EXPECT_EQ(streamed->currentName, streamed->mainName);
    EXPECT_TRUE(streamed->streamingNames.empty());
}

TEST_F(GLResourcesTest, ACubeAboveTheGpuLimitIsStoredHalved)
{
    stopDevice();
    host::GlApiWrapper wrapper(*context);
    // Has to be answered before startDevice, or the device would work with the real limit.
    wrapper.answerInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE, 512);
    startDevice(-1);
    auto* cube = hold(static_cast<Context3DCubeTextureGL*>(device->createCubeTexture(1024, device3d::kCompressed, false, 0)));
    ASSERT_TRUE(cube->isValid());
    EXPECT_EQ(cube->size(), 1024);
    EXPECT_EQ(cube->storedSize(), 512);
    // Level 0 of the full cube is 256 x 256 blocks of 8 bytes. upload takes no length, so the
    // buffer must cover the level it is told to read.
    std::vector<uint8_t> blocks(256 * 256 * 8, 0);
    // Drops the calls made while the cube was created, so that the counts belong to the uploads.
    wrapper.resetCalls();
    ASSERT_TRUE(cube->upload(blocks.data(), 0, 0, 0));
    EXPECT_EQ(wrapper.calls("glCompressedTexImage2D"), 0) << "level 0 is larger than the stored cube";
    // Level 1 is 512 wide, the stored size, so its blocks can go to GL as they are.
    ASSERT_TRUE(cube->upload(blocks.data(), 0, 1, 0));
    EXPECT_EQ(wrapper.calls("glCompressedTexImage2D"), 1);
    // Plain levels are averaged down to the stored size.
    auto* plain = hold(static_cast<Context3DCubeTextureGL*>(device->createCubeTexture(1024, device3d::kBgra, false, 0)));
    // The number of halvings: 1024 to 512 is one.
    ASSERT_EQ(plain->reduction(), 1);
    std::vector<uint8_t> texels(1024 * 1024 * 4);
    // Eight bytes are two texels, so blue alternates between 0x00 and 0x20 along a row and all
    // rows are alike. A 2 x 2 box sums to 0 + 32 + 0 + 32 = 64, and a quarter of that is 0x10.
    for (size_t i = 0; i < texels.size(); i += 8) {
        const uint8_t even[4] = {0x00, 0x40, 0x80, 0xff};
        const uint8_t odd[4] = {0x20, 0x40, 0x80, 0xff};
        std::memcpy(&texels[i], even, 4);
        std::memcpy(&texels[i + 4], odd, 4);
    }
    // Pitch 1024 * 4, level 0, face 2; the read below has to name the same face.
    ASSERT_TRUE(plain->upload(texels.data(), 4096, 0, 2));
    const std::vector<uint8_t> read = readTexture(plain->mainName, 512, 512, Context3DCubeTextureGL::faceTarget(2));
    EXPECT_EQ(read[0], 0x80);
    EXPECT_EQ(read[1], 0x40);
    EXPECT_EQ(read[2], 0x10) << "blue averaged over the 2 x 2 box";
    EXPECT_EQ(read[3], 0xff);
    stopDevice();
}

// A PowerVR GPU keeps small buffers in memory and sends what was written
// once per draw.
TEST_F(GLResourcesTest, ShadowBuffersFlushOncePerDraw)
{
    stopDevice();
    host::GlApiWrapper wrapper(*context);
    wrapper.answerString(GL_VENDOR, "Imagination Technologies");
    wrapper.answerString(GL_RENDERER, "PowerVR SGX 543");
    startDevice(-1);
    ASSERT_TRUE(device->shadowBuffers());
    configure(32, 32);
    Context3DProgramGL* colour = program(testing3d::kColourVertex, testing3d::kColourFragment);
    // 100 vertices of 8 words, 32 bytes each.
    auto* buffer = hold(static_cast<Context3DVertexBufferGL*>(device->createVertexBuffer(100, 8, 0, 0)));
    ASSERT_TRUE(buffer->storage().hasShadow());
    std::vector<float> values(100 * 8, 0.0f);
    // Counts the whole buffer as written. The uploads below leave gaps, and the draws should not
    // stop at vertices that were not supplied.
    buffer->missingRanges().markUploaded(0, 100);
    Context3DIndexBufferGL* two = indices({0, 1, 2, 0, 2, 3});
    const auto draw = [&] {
        EXPECT_TRUE(clear(0, 0, 0, 1));
        device->setProgram(colour);
        device->setVertexStream(0, buffer, 0, device3d::kFloat3, nullptr);
        device->setVertexStream(1, buffer, 3, device3d::kFloat4, nullptr);
        EXPECT_TRUE(device->drawTriangles(two, 2, 0, false, 0, false));
    };
    wrapper.resetCalls();
    ASSERT_TRUE(buffer->uploadBytes(reinterpret_cast<const uint8_t*>(values.data()), 32, 0, 10));
    ASSERT_TRUE(buffer->uploadBytes(reinterpret_cast<const uint8_t*>(values.data()), 32, 40, 10));
    ASSERT_TRUE(buffer->uploadBytes(reinterpret_cast<const uint8_t*>(values.data()), 32, 20, 5));
    EXPECT_EQ(wrapper.calls("glBufferSubData") + wrapper.calls("glBufferData"), 0);
    // The pending bytes are one span from the lowest to the highest vertex written, 0 to 49, gaps
    // included. The third upload falls inside it and adds nothing.
    EXPECT_EQ(buffer->storage().pendingUpload(), 50u * 32);
    draw();
    EXPECT_EQ(wrapper.calls("glBufferSubData"), 1);
    EXPECT_EQ(wrapper.calls("glBufferData"), 1) << "the index buffer, written whole";
    wrapper.resetCalls();
    // Vertices 90 to 99 end exactly at the buffer's end, and the flush then replaces the storage
    // whole instead of a part of it. The index buffer went up with the first draw, so the one
    // glBufferData is this buffer's.
    ASSERT_TRUE(buffer->uploadBytes(reinterpret_cast<const uint8_t*>(values.data()), 32, 90, 10));
    draw();
    EXPECT_EQ(wrapper.calls("glBufferSubData"), 0);
    EXPECT_EQ(wrapper.calls("glBufferData"), 1) << "the write reached the last vertex";
    wrapper.resetCalls();
    // With nothing written since the last draw, a draw sends no data at all.
    draw();
    EXPECT_EQ(wrapper.calls("glBufferSubData") + wrapper.calls("glBufferData"), 0);
    stopDevice();
}

TEST_F(GLResourcesTest, ProgramErrorsRaiseOnceTheLockIsLetGo)
{
    agaltest::ThrowingAgalSink sink;
    auto* made = hold(static_cast<Context3DProgramGL*>(device->createProgram()));
    const std::vector<uint8_t> vertex = agaltest::program(testing3d::kColourVertex);
    // The vertex stage is sound and the fault sits in the fragment stage, whose one instruction
    // reads nothing but a constant.
    const std::vector<uint8_t> broken = agaltest::program("agal 1 fragment\nrcp t0, c0\n");
    EXPECT_EQ(agaltest::outcomeOf([&] { return made->upload(vertex.data(), vertex.size(), broken.data(), broken.size(), &sink); }),
              "3625 [fragment] [1] [1]");
    EXPECT_FALSE(made->isLinked());
    // The scope closed before the raise: the next resource work opens one.
    GLContextScope scope = device->openResourceScope();
    EXPECT_FALSE(scope.failed());
}

TEST_F(GLResourcesTest, GlslThatDoesNotCompileRaises3614WithTheLog)
{
    agaltest::ThrowingAgalSink sink;
    auto* made = hold(static_cast<Context3DProgramGL*>(device->createProgram()));
    const std::vector<uint8_t> vertex = agaltest::program(testing3d::kColourVertex);
    const std::vector<uint8_t> fragment = agaltest::program(testing3d::kColourFragment);
    host::GlApiWrapper wrapper(*context);
    // Both stages are valid AGAL, so the failure comes from GL's compiler and not from the AGAL
    // checks.
    wrapper.breakShaderSources(true);
    const std::string outcome = agaltest::outcomeOf(
        [&] { return made->upload(vertex.data(), vertex.size(), fragment.data(), fragment.size(), &sink); });
    EXPECT_EQ(outcome.substr(0, 6), "3614 [");
    // An empty log would leave "3614 []", which is 7 characters.
    EXPECT_GT(outcome.size(), 8u) << "the GL log follows";
    EXPECT_FALSE(made->isValid());
    wrapper.breakShaderSources(false);
    // The same object links after its failed upload, so a failure must leave nothing behind that
    // blocks a retry.
    EXPECT_TRUE(made->upload(vertex.data(), vertex.size(), fragment.data(), fragment.size(), &sink));
}

} // namespace
} // namespace coreplayer
