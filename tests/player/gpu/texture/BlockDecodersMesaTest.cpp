// Mesa as the judge of the block decoders: random blocks uploaded as a
// compressed texture, drawn with nearest sampling into an RGBA framebuffer
// of the level's size and read back, against the software decoding of the
// same blocks. ETC1 and ETC2 agree exactly. S3TC leaves the rounding of its
// interpolated entries to the implementation: Mesa's colours come within
// one level of the rounding the decoders keep, its DXT5 alphas within two
// (it rounds the sevenths down, where the decoders add 3 before dividing);
// the test counts the channels that differ.

#include <gtest/gtest.h>
#include <EGL/egl.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "host/eagl/EaglContext.h"
#include "player/gpu/texture/BlockDecoders.h"

namespace coreplayer {
namespace {

constexpr int32_t kSize = 32;
// The extensions' formats (core OpenGL ES 3 has the ETC2 ones).
constexpr GLenum kDxt1Rgb = 0x83F0;
constexpr GLenum kDxt5 = 0x83F3;
constexpr GLenum kEtc1 = 0x8D64;

using CompressedUpload = void (*)(GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei, const void*);

class BlockDecodersMesaTest : public testing::Test {
protected:
    void SetUp() override
    {
        host::GraphicsError error;
        m_context = host::EaglContext::create(host::EaglContext::Api::kGles3, &error);
        if (!m_context)
            GTEST_SKIP() << "EGL cannot make an OpenGL ES 3 context: " << error.call << " " << error.text();
        ASSERT_TRUE(host::EaglContext::setCurrent(m_context.get(), &error)) << error.text();
        m_upload = reinterpret_cast<CompressedUpload>(eglGetProcAddress("glCompressedTexImage2D"));
        ASSERT_NE(m_upload, nullptr);
        ASSERT_TRUE(buildProgram());
    }
    void TearDown() override
    {
        host::GraphicsError error;
        if (m_context)
            host::EaglContext::setCurrent(nullptr, &error);
    }

    bool hasExtension(const char* name) const
    {
        const char* all = reinterpret_cast<const char*>(gl().glGetString(GL_EXTENSIONS));
        return all && std::string(" ") .append(all).append(" ").find(std::string(" ") + name + " ") != std::string::npos;
    }

    // What Mesa draws of the blocks, as B, G, R, A words like the decoders'.
    std::vector<uint32_t> drawnByMesa(GLenum format, const std::vector<uint8_t>& blocks)
    {
        const host::GlApi& g = gl();
        GLuint textures[2], framebuffer;
        g.glGenTextures(2, textures);
        g.glBindTexture(GL_TEXTURE_2D, textures[1]);
        g.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        g.glGenFramebuffers(1, &framebuffer);
        g.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        g.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[1], 0);
        EXPECT_EQ(g.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        g.glBindTexture(GL_TEXTURE_2D, textures[0]);
        m_upload(GL_TEXTURE_2D, 0, format, kSize, kSize, 0, GLsizei(blocks.size()), blocks.data());
        EXPECT_EQ(g.glGetError(), GLenum(GL_NO_ERROR)) << "the upload of format " << format;
        g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        g.glViewport(0, 0, kSize, kSize);
        g.glDisable(GL_BLEND);
        g.glUseProgram(m_program);
        const GLfloat corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        g.glBindBuffer(GL_ARRAY_BUFFER, 0);
        g.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners);
        g.glEnableVertexAttribArray(0);
        g.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        std::vector<uint8_t> rgba(size_t(kSize) * kSize * 4);
        g.glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        EXPECT_EQ(g.glGetError(), GLenum(GL_NO_ERROR));
        g.glDeleteFramebuffers(1, &framebuffer);
        g.glDeleteTextures(2, textures);
        // The first texture row is drawn at the bottom, which is read first.
        std::vector<uint32_t> words(size_t(kSize) * kSize);
        for (size_t i = 0; i < words.size(); ++i)
            words[i] = uint32_t(rgba[4 * i + 2]) | uint32_t(rgba[4 * i + 1]) << 8 | uint32_t(rgba[4 * i]) << 16 |
                       uint32_t(rgba[4 * i + 3]) << 24;
        return words;
    }

    static std::vector<uint8_t> randomBlocks(size_t blockBytes, uint32_t seed)
    {
        std::mt19937 random(seed);
        std::vector<uint8_t> blocks(size_t(kSize / 4) * (kSize / 4) * blockBytes);
        for (uint8_t& byte : blocks)
            byte = uint8_t(random());
        return blocks;
    }

    // Channels that differ counted; a colour further than one level apart,
    // or an alpha further than alphaLevels, fails.
    static int nearMisses(const std::vector<uint32_t>& ours, const std::vector<uint32_t>& mesa, int alphaLevels)
    {
        int near = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
            for (int shift = 0; shift < 32; shift += 8) {
                const int a = int(ours[i] >> shift & 0xFF), b = int(mesa[i] >> shift & 0xFF);
                EXPECT_LE(std::abs(a - b), shift == 24 ? alphaLevels : 1)
                    << "pixel " << i << " channel " << shift / 8 << ": " << a << " against " << b;
                near += a != b;
            }
        }
        return near;
    }

    const host::GlApi& gl() const { return m_context->gl(); }

private:
    bool buildProgram()
    {
        const host::GlApi& g = gl();
        const char* vertex = "attribute vec2 p; varying vec2 t;"
                             "void main() { t = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }";
        const char* fragment = "precision highp float; uniform sampler2D s; varying vec2 t;"
                               "void main() { gl_FragColor = texture2D(s, t); }";
        m_program = g.glCreateProgram();
        for (const auto& [kind, source] : {std::pair{GLenum(GL_VERTEX_SHADER), vertex},
                                          std::pair{GLenum(GL_FRAGMENT_SHADER), fragment}}) {
            const GLuint shader = g.glCreateShader(kind);
            g.glShaderSource(shader, 1, &source, nullptr);
            g.glCompileShader(shader);
            g.glAttachShader(m_program, shader);
            g.glDeleteShader(shader);
        }
        g.glBindAttribLocation(m_program, 0, "p");
        g.glLinkProgram(m_program);
        GLint linked = 0;
        g.glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
        return linked == GL_TRUE;
    }

    std::shared_ptr<host::EaglContext> m_context;
    CompressedUpload m_upload = nullptr;
    GLuint m_program = 0;
};

TEST_F(BlockDecodersMesaTest, EtcBlocksDecodeAsMesaDecodesThem)
{
    std::vector<uint32_t> ours(size_t(kSize) * kSize);
    for (uint32_t seed : {1u, 2u, 3u}) {
        const std::vector<uint8_t> rgb = randomBlocks(8, seed);
        decodeEtc2Image(rgb.data(), ours.data(), kSize, kSize, false);
        EXPECT_EQ(ours, drawnByMesa(GL_COMPRESSED_RGB8_ETC2, rgb)) << "ETC2 RGB, seed " << seed;
        const std::vector<uint8_t> rgba = randomBlocks(16, seed + 10);
        decodeEtc2Image(rgba.data(), ours.data(), kSize, kSize, true);
        EXPECT_EQ(ours, drawnByMesa(GL_COMPRESSED_RGBA8_ETC2_EAC, rgba)) << "ETC2 with EAC alpha, seed " << seed;
    }
}

TEST_F(BlockDecodersMesaTest, Etc1BlocksDecodeAsMesaDecodesThem)
{
    if (!hasExtension("GL_OES_compressed_ETC1_RGB8_texture"))
        GTEST_SKIP() << "this Mesa takes no ETC1 textures";
    std::vector<uint32_t> ours(size_t(kSize) * kSize);
    for (uint32_t seed : {21u, 22u}) {
        // A differential colour that leaves 0-31 is no valid ETC1 block:
        // the decoders keep it to 5 bits, Mesa does not. Such blocks go
        // individual.
        std::vector<uint8_t> etc1 = randomBlocks(8, seed);
        for (size_t at = 0; at < etc1.size(); at += 8) {
            for (size_t c = 0; c < 3; ++c) {
                const int delta = (etc1[at + c] & 7) >= 4 ? (etc1[at + c] & 7) - 8 : etc1[at + c] & 7;
                const int sum = (etc1[at + c] >> 3) + delta;
                if (sum < 0 || sum > 31)
                    etc1[at + 3] &= uint8_t(~2);
            }
        }
        decodeEtc1Image(etc1.data(), ours.data(), kSize, kSize, false);
        EXPECT_EQ(ours, drawnByMesa(kEtc1, etc1)) << "seed " << seed;
    }
}

TEST_F(BlockDecodersMesaTest, S3tcBlocksDecodeAsMesaDecodesThemWithinItsRounding)
{
    if (!hasExtension("GL_EXT_texture_compression_s3tc"))
        GTEST_SKIP() << "this Mesa takes no S3TC textures";
    std::vector<uint32_t> ours(size_t(kSize) * kSize);
    for (uint32_t seed : {4u, 5u}) {
        const std::vector<uint8_t> dxt1 = randomBlocks(8, seed);
        decodeDxt1Image(dxt1.data(), ours.data(), kSize, kSize);
        const int dxt1Near = nearMisses(ours, drawnByMesa(kDxt1Rgb, dxt1), 0);
        const std::vector<uint8_t> dxt5 = randomBlocks(16, seed + 10);
        decodeDxt5Image(dxt5.data(), ours.data(), kSize, kSize);
        const int dxt5Near = nearMisses(ours, drawnByMesa(kDxt5, dxt5), 2);
        RecordProperty("dxt1_channels_one_level_apart_seed_" + std::to_string(seed), dxt1Near);
        RecordProperty("dxt5_channels_one_level_apart_seed_" + std::to_string(seed), dxt5Near);
    }
}

} // namespace
} // namespace coreplayer
