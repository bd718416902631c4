/*
 * Draws through a GL device on a Mesa surface and judges the result in three ways: pixels read
 * from the surface, state queried from the context, and counts of GL calls taken by a wrapper.
 * Each test first sizes the back buffer with configure and clears it, and most then set device
 * state and draw. The shared drawQuad supplies program, vertices and indices, so a test only sets
 * the state it is about. The wrapper is created after the setup draws, which keeps their calls out
 * of the counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/gpu/device3dgl/Context3DTexture2DGL.h"
#include "tests/host/GlApiWrapper.h"
#include "tests/player/gpu/device3dgl/DeviceGLFixture.h"

namespace coreplayer {
namespace {

using testing3d::DeviceGLFixture;

// Colours are r, g, b, a floats, while surface->pixel gives a word with alpha in the top byte,
// then red, green and blue: kRed is expected as 0xffff0000.
constexpr float kRed[4] = {1, 0, 0, 1};
constexpr float kGreen[4] = {0, 1, 0, 1};

// The entry points that set GL state, which a repeated draw must not call.
constexpr const char* kStateCalls[] = {
    "glEnable",         "glDisable",          "glBlendFunc",     "glCullFace",       "glDepthFunc",
    "glDepthMask",      "glStencilFunc",      "glStencilOp",     "glStencilMask",    "glColorMask",
    "glScissor",        "glViewport",         "glActiveTexture", "glBindTexture",    "glTexParameteri",
    "glUseProgram",     "glVertexAttribPointer", "glEnableVertexAttribArray", "glDisableVertexAttribArray",
    "glVertexAttrib4f", "glBindFramebuffer",  "glStencilFuncSeparate", "glStencilOpSeparate",
};

// Sums the wrapper's counts over kStateCalls. Draws and uniform uploads are not in that list, so
// the tests count glDrawElements and glUniform4fv by name.
int32_t stateCalls(const host::GlApiWrapper& wrapper)
{
    int32_t total = 0;
    for (const char* entry : kStateCalls)
        total += wrapper.calls(entry);
    return total;
}

// The program and the index buffer are made on first use and kept for the rest of the test. gtest
// builds a new fixture object for each test, so both start out null.
class GLExecutionTest : public DeviceGLFixture {
protected:
    // A red quad over the lower left quarter, drawn with whatever state the
    // test set.
    void drawQuad(const float (&rgba)[4] = kRed, float z = 0.5f)
    {
        // A test that wants another program puts it in m_colour before calling drawQuad, and this
        // check then leaves it alone.
        if (!m_colour)
            m_colour = program(testing3d::kColourVertex, testing3d::kColourFragment);
        // Seven dwords a vertex: three of position, four of colour. The quad's 28 floats make four
        // vertices. Clip -1 to 0 covers pixels 0 to 15 of a 32 pixel back buffer. A new buffer is
        // made on every call, so the streams have to be set again too.
        Context3DVertexBufferGL* buffer = vertices(quad(-1, -1, 0, 0, z, rgba), 7);
        useColourQuad(m_colour, buffer);
        // A failed ASSERT returns from drawQuad only; the calling test goes on, with the failure
        // recorded.
        ASSERT_TRUE(device->drawTriangles(twoTriangles(), 2, 0, false, 0, false));
    }
    Context3DIndexBufferGL* twoTriangles()
    {
        // The two triangles share the diagonal from corner 0 to corner 2 of quad().
        if (!m_indices)
            m_indices = indices({0, 1, 2, 0, 2, 3});
        return m_indices;
    }
    bool enabled(GLenum capability) { return context->loadedGl().glIsEnabled(capability) == GL_TRUE; }
    GLint integer(GLenum name)
    {
        // Room for four values, because glGetIntegerv writes four for names such as
        // GL_SCISSOR_BOX. Just the first is returned, so a box needs its own query.
        GLint values[4] = {};
        context->loadedGl().glGetIntegerv(name, values);
        return values[0];
    }

    // Neither pointer owns its object. The fixture's held list releases both in stopDevice, so
    // they must not be used after that.
    Context3DProgramGL* m_colour = nullptr;
    Context3DIndexBufferGL* m_indices = nullptr;
};

TEST_F(GLExecutionTest, AClearAndAQuadReachTheViewsFramebuffer)
{
    configure(32, 32);
    ASSERT_TRUE(clear(0, 0, 1, 1));
    drawQuad();
    // Into the view's framebuffer the image is upright: clip y -1 is GL's
    // bottom row.
    EXPECT_EQ(surface->pixel(4, 4), 0xffff0000u);
    // The quad ends at pixel 15 in both directions, so (28, 28) still shows the blue of the clear.
    EXPECT_EQ(surface->pixel(28, 28), 0xff0000ffu);
    // Outside the back buffer's rectangle the clear did not reach.
    EXPECT_EQ(surface->pixel(40, 40), 0u);
}

TEST_F(GLExecutionTest, AClearOnTheViewsFramebufferKeepsToTheBackBuffersRectangle)
{
    // With its origin at (8, 16), a 32 by 32 back buffer covers columns 8 to 39 and rows 16 to 47.
    // Two probes sit in opposite corners, and the four zero ones lie one pixel beyond each edge.
    surface->viewport[0] = 8;
    surface->viewport[1] = 16;
    configure(32, 32);
    ASSERT_TRUE(clear(0, 1, 0, 1));
    EXPECT_EQ(surface->pixel(8, 16), 0xff00ff00u);
    EXPECT_EQ(surface->pixel(39, 47), 0xff00ff00u);
    EXPECT_EQ(surface->pixel(7, 16), 0u);
    EXPECT_EQ(surface->pixel(8, 15), 0u);
    EXPECT_EQ(surface->pixel(40, 47), 0u);
    EXPECT_EQ(surface->pixel(39, 48), 0u);
    // glClear ignores the viewport and is bounded by the scissor, so this checks that the test is
    // not left enabled for later draws.
    EXPECT_FALSE(enabled(GL_SCISSOR_TEST));
}

// The compositor drew in between: every piece of state goes to GL again;
// a second draw with the same state sends none.
TEST_F(GLExecutionTest, AfterTheDisplayListDrewEverythingIsSentAgainAndARepeatSendsNoState)
{
    configure(32, 32);
    ASSERT_TRUE(clear(0, 0, 0, 1));
    // The factors 3 and 4 show up as GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA in
    // BlendDepthAndCullingFollowTheirRules.
    device->setBlendFactors(3, 4);
    device->setCulling(device3d::kFaceBack);
    auto* texture = hold(static_cast<Context3DTexture2DGL*>(device->createTexture(4, 4, device3d::kBgra, false, 0)));
    std::vector<uint8_t> texels(4 * 4 * 4, 0xff);
    // The three levels are 4, 2 and 1 texels wide at 4 bytes each, hence row pitches of 16, 8 and
    // 4. The 64 bytes of level 0 are enough for all of them.
    ASSERT_TRUE(texture->upload(texels.data(), 16, 0, 0));
    ASSERT_TRUE(texture->upload(texels.data(), 8, 1, 0));
    ASSERT_TRUE(texture->upload(texels.data(), 4, 2, 0));
    Context3DProgramGL* textured = program(testing3d::kColourVertex,
                                           "agal 1 fragment\ntex t0, v0, s0<2d,nearest,mipnone,clamp>\nmul o0, t0, v0\n");
    // drawQuad now draws with the textured program. Its texture coordinates are the vertex colour
    // in v0, so no further stream is needed.
    m_colour = textured;
    device->setTexture(0, texture, nullptr);
    drawQuad();
    surface->gpuLock().setReason(20, surface.get());
    host::GlApiWrapper wrapper(*context);
    drawQuad();
    EXPECT_EQ(wrapper.calls("glVertexAttrib4f"), 16) << "every attribute's constant value";
    EXPECT_EQ(wrapper.calls("glBindTexture"), 1);
    EXPECT_EQ(wrapper.calls("glBlendFunc"), 1);
    EXPECT_EQ(wrapper.calls("glCullFace"), 1);
    EXPECT_EQ(wrapper.calls("glVertexAttribPointer"), 2);
    EXPECT_GE(wrapper.calls("glEnable"), 3) << "blending, culling, depth";
    EXPECT_EQ(wrapper.calls("glDrawElements"), 1);
    wrapper.resetCalls();
    // Calls the device directly, since drawQuad would create a new vertex buffer and set the
    // streams again, and the draw would no longer be a repeat.
    ASSERT_TRUE(device->drawTriangles(twoTriangles(), 2, 0, false, 0, false));
    EXPECT_EQ(stateCalls(wrapper), 0);
    EXPECT_EQ(wrapper.calls("glDrawElements"), 1);
    EXPECT_EQ(wrapper.calls("glUniform4fv"), 0) << "no constant changed";
    // A changed constant is the only other call.
    wrapper.resetCalls();
    const float constant[4] = {1, 2, 3, 4};
    ASSERT_TRUE(device->setProgramConstants(1, 0, constant, 1, nullptr));
    ASSERT_TRUE(device->drawTriangles(twoTriangles(), 2, 0, false, 0, false));
    EXPECT_EQ(stateCalls(wrapper), 0);
    EXPECT_EQ(wrapper.totalCalls(), 1) << "the program reads no constant, so nothing is sent but the draw";
}

TEST_F(GLExecutionTest, BlendDepthAndCullingFollowTheirRules)
{
    configure(32, 32);
    ASSERT_TRUE(clear(0, 0, 0, 1));
    // One and zero simply replace the target's colour, so blending can stay off.
    device->setBlendFactors(device3d::kBlendOne, device3d::kBlendZero);
    device->setDepthTest(false, device3d::kAlways);
    device->setCulling(device3d::kFaceFront);
    drawQuad();
    EXPECT_FALSE(enabled(GL_BLEND));
    EXPECT_FALSE(enabled(GL_DEPTH_TEST)) << "compare always without depth writes";
    EXPECT_TRUE(enabled(GL_CULL_FACE));
    EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_BACK) << "the view's framebuffer is flipped";
    device->setBlendFactors(3, 4);
    // GL writes depth only while GL_DEPTH_TEST is enabled, so a compare that always passes still
    // needs the test once writes are on.
    device->setDepthTest(true, device3d::kAlways);
    drawQuad();
    EXPECT_TRUE(enabled(GL_BLEND));
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(enabled(GL_DEPTH_TEST));
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_ALWAYS);

    // A target without depth never enables the test.
    configure(32, 32, 0, false);
    ASSERT_TRUE(clear(0, 0, 0, 1));
    device->setDepthTest(true, device3d::kLess);
    drawQuad();
    EXPECT_FALSE(enabled(GL_DEPTH_TEST));

    // Into a texture the image is upright: front stays front.
    auto* target = hold(static_cast<Context3DTexture2DGL*>(device->createTexture(32, 32, device3d::kBgra, true, 0)));
    ASSERT_TRUE(device->setRenderTarget(target, true, 0, 0, 0));
    ASSERT_TRUE(clear(0, 0, 0, 1));
    drawQuad();
    // The culling setting has not changed since the GL_BACK above; only the target has. The GL
    // face must therefore be worked out again whenever the target changes.
    EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_FRONT);
    ASSERT_TRUE(device->setRenderTarget(nullptr, false, 0, 0, 0));
}

TEST_F(GLExecutionTest, ScissorsOfZeroWidthOrOutsideTheTarget)
{
    configure(32, 32);
    ASSERT_TRUE(clear(0, 0, 1, 1));
    // A width of zero turns the scissor off instead of hiding everything, so the red quad appears.
    device->setScissor(0, 0, 0, 32);
    drawQuad();
    EXPECT_FALSE(enabled(GL_SCISSOR_TEST));
    EXPECT_EQ(surface->pixel(4, 4), 0xffff0000u);
    // Partly outside: clamped to the target, in its rows from the top.
    device->setScissor(-8, 24, 16, 16);
    // Columns -8 to 8 clamp to 0 to 8, and rows 24 to 40 from the top clamp to 24 to 32. Those are
    // the lowest 8 rows, so GL's box is 0, 0, 8, 8. Depth 0.25 lies in front of the red quad's
    // 0.5.
    drawQuad(kGreen, 0.25f);
    EXPECT_TRUE(enabled(GL_SCISSOR_TEST));
    GLint box[4] = {};
    context->loadedGl().glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 0);
    EXPECT_EQ(box[1], 0);
    EXPECT_EQ(box[2], 8);
    EXPECT_EQ(box[3], 8);
    EXPECT_EQ(surface->pixel(2, 2), 0xff00ff00u);
    EXPECT_EQ(surface->pixel(12, 12), 0xffff0000u);
    // Entirely outside, the draw checks refuse it before any GL call.
    device->setScissor(40, 40, 8, 8);
    host::GlApiWrapper wrapper(*context);
    // The index buffer already exists from the earlier draws, so twoTriangles() adds no GL call to
    // the count.
    EXPECT_FALSE(device->drawTriangles(twoTriangles(), 2, 0, false, 0, false));
    EXPECT_EQ(wrapper.totalCalls(), 0);
}

TEST_F(GLExecutionTest, StreamsTakeAttributesInTheOrderOfTheRegistersRead)
{
    configure(32, 32);
    ASSERT_TRUE(clear(0, 0, 1, 1));
    // Reads a0 and a2 but not a1. The colour therefore sits on stream 2 while being only the
    // second register read, and a mix-up of the two numberings would lose the green.
    Context3DProgramGL* twoStreams = program("agal 1 vertex\nmov o0, a0\nmov v0, a2\n", testing3d::kColourFragment);
    Context3DVertexBufferGL* buffer = vertices(quad(-1, -1, 0, 0, 0.5f, kGreen), 7);
    device->setProgram(twoStreams);
    device->setVertexStream(0, buffer, 0, device3d::kFloat3, nullptr);
    device->setVertexStream(2, buffer, 3, device3d::kFloat4, nullptr);
    ASSERT_TRUE(device->drawTriangles(twoTriangles(), 2, 0, false, 0, false));
    EXPECT_EQ(surface->pixel(4, 4), 0xff00ff00u);
}

TEST_F(GLExecutionTest, AnisotropicFilteringSamplesAsLinear)
{
    configure(32, 32);
    ASSERT_TRUE(clear(0, 0, 0, 1));
    auto* texture = hold(static_cast<Context3DTexture2DGL*>(device->createTexture(1, 1, device3d::kBgra, false, 0)));
    const uint8_t texel[4] = {0xff, 0xff, 0xff, 0xff};
    ASSERT_TRUE(texture->upload(texel, 4, 0, 0));
    m_colour = program(testing3d::kColourVertex,
                       "agal 1 fragment\ntex t0, v0, s0<2d,anisotropic4x,mipnone,repeat>\nmul o0, t0, v0\n");
    device->setTexture(0, texture, nullptr);
    drawQuad();
    GLint mag = 0;
    GLint min = 0;
    GLint wrap = 0;
    const host::GlApi& gl = context->loadedGl();
    // Filters and wrap mode belong to the texture object, so it is bound here to query what the
    // draw set. These binds bypass the device, so they come after the last draw.
    gl.glBindTexture(GL_TEXTURE_2D, texture->currentName);
    gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(mag, GL_LINEAR);
    EXPECT_EQ(min, GL_LINEAR);
    EXPECT_EQ(wrap, GL_REPEAT);
}

} // namespace
} // namespace coreplayer
