#include <gtest/gtest.h>

#include "tests/host/GlApiWrapper.h"
#include "tests/player/gpu/device3dgl/DeviceGLFixture.h"

namespace coreplayer {
namespace {

using testing3d::DeviceGLFixture;

constexpr float kRed[4] = {1, 0, 0, 1};

class GLExecutionTest : public DeviceGLFixture {};

TEST_F(GLExecutionTest, AClearAndAQuadReachTheViewsFramebuffer)
{
    configure(32, 32);
    Context3DProgramGL* colour = program(testing3d::kColourVertex, testing3d::kColourFragment);
    Context3DVertexBufferGL* buffer = vertices(quad(-1, -1, 0, 0, 0.5f, kRed), 7);
    Context3DIndexBufferGL* two = indices({0, 1, 2, 0, 2, 3});
    ASSERT_TRUE(clear(0, 0, 1, 1));
    useColourQuad(colour, buffer);
    ASSERT_TRUE(device->drawTriangles(two, 2, 0, false, 0, false));
    // Into the view's framebuffer the image is upright: clip y -1 is GL's
    // bottom row.
    EXPECT_EQ(surface->pixel(4, 4), 0xffff0000u);
    EXPECT_EQ(surface->pixel(28, 28), 0xff0000ffu);
    // Outside the back buffer's rectangle the clear did not reach.
    EXPECT_EQ(surface->pixel(40, 40), 0u);
}

} // namespace
} // namespace coreplayer
