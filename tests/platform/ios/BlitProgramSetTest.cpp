// The display context's blit programs on Mesa's OpenGL ES: which types build,
// what a quad draws where, which uniforms a steady draw leaves alone and what
// the colour matrix holds.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "host/eagl/EaglContext.h"
#include "platform/ios/BlitProgramSet.h"
#include "tests/host/GlApiWrapper.h"
#include "tests/platform/ios/GlTestFramebuffer.h"

namespace vyr {
namespace {

// Colours here are words of red, green, blue and alpha from the top byte down, so 0xff0000ff is
// opaque red.
constexpr uint32_t kRed = 0xff0000ff;
constexpr uint32_t kGreen = 0x00ff00ff;
constexpr uint32_t kBlue = 0x0000ffff;
constexpr uint32_t kWhite = 0xffffffff;

// Pixels (0, 0) to (w, h) over the whole texture.
struct BlitQuad {
    // The x and y scale, then the x and y offset, that take pixels to clip space.
    float proj[4];
    // Four corners of x, y, u, v, in the order top left, top right, bottom left, bottom right.
    float vertices[16];
};

// The y scale is negative because pixel rows count down and clip space counts up. With a height of
// 4, y = 0 gives 0 * -0.5 + 1 = 1, the top edge, and y = 4 gives -1, the bottom edge.
BlitQuad blitQuadOver(float width, float height)
{
    return {{2 / width, -2 / height, -1, 1}, {0, 0, 0, 0, width, 0, 1, 0, 0, height, 0, 1, width, height, 1, 1}};
}

class BlitProgramSetTest : public testing::Test {
protected:
    void SetUp() override
    {
        host::GraphicsError error;
        eagl = host::EaglContext::create(host::EaglContext::Api::kGles2, &error);
        // Without a context the test is skipped, not failed. TearDown still runs after a skip, so
        // it must not use the context.
        if (!eagl)
            GTEST_SKIP() << "EGL cannot make an OpenGL ES 2 context: " << error.call << " " << error.text();
        ASSERT_TRUE(host::EaglContext::setCurrent(eagl.get(), &error)) << error.text();
    }
    void TearDown() override
    {
        host::GraphicsError error;
        host::EaglContext::setCurrent(nullptr, &error);
    }

    // Needs the context that SetUp made.
    const host::GlApi& gl() const { return eagl->gl(); }

    std::shared_ptr<host::EaglContext> eagl;
    BlitProgramSet programs;
};

// Asks for each type twice and counts the GL calls of each request, which tells a program that was
// kept from one that was built again.
TEST_F(BlitProgramSetTest, TheTypesWithAProgramBuildItOnceAndOthersBuildNothing)
{
    const struct {
        int32_t type;
        // Whether the type gives a program; without one the answer is 0.
        bool built;
        // Shaders and programs made for the request.
        int32_t shaders;
        int32_t programs;
    } cases[] = {
        {0, true, 2, 1},   {1, true, 2, 1},   {3, true, 2, 1},  {4, true, 2, 1},  {9, true, 2, 1},
        {12, true, 2, 1},  {13, true, 2, 1},  {14, true, 2, 1},
        // Rectangle textures do not exist on OpenGL ES: the fragment shader
        // does not compile, no program is linked, and nothing of the attempt
        // is kept.
        {2, false, 2, 0},  {5, false, 0, 0},  {15, false, 0, 0}, {-1, false, 0, 0}, {16, false, 0, 0},
    };
    for (const auto& c : cases) {
        host::GlApiWrapper wrapper(*eagl);
        const GLuint program = programs.program(gl(), c.type);
        EXPECT_EQ(program != 0, c.built) << "type " << c.type;
        EXPECT_EQ(wrapper.calls("glCreateShader"), c.shaders) << "type " << c.type;
        // Shaders are deleted in both outcomes: a linked program no longer needs them, and a
        // failed attempt must not leak them.
        EXPECT_EQ(wrapper.calls("glDeleteShader"), c.shaders) << "type " << c.type;
        EXPECT_EQ(wrapper.calls("glCreateProgram"), c.programs) << "type " << c.type;
        EXPECT_EQ(wrapper.calls("glLinkProgram"), c.programs) << "type " << c.type;
        EXPECT_EQ(wrapper.calls("glDeleteProgram"), 0) << "type " << c.type;
        if (c.built)
            EXPECT_TRUE(gl().glIsProgram(program)) << "type " << c.type;
        // From here only the second request is counted.
        wrapper.resetCalls();
        EXPECT_EQ(programs.program(gl(), c.type), program) << "type " << c.type;
        // Type 2 makes its two shaders again, while type 5 makes none in either request because it
        // has no program to try.
        EXPECT_EQ(wrapper.calls("glCreateShader"), c.built ? 0 : c.shaders) << "a failed type is tried again";
    }
}

// A 2 by 2 texture over a 4 by 4 target gives each texel a block of 2 by 2 pixels, so a flipped or
// shifted quad changes the expected rows.
TEST_F(BlitProgramSetTest, AQuadCoversItsRectangleWithTheFirstRowOnTop)
{
    GlTestFramebuffer target(gl(), 4, 4);
    const GLuint texture = makeTestTexture(gl(), 2, 2, {kRed, kGreen, kBlue, kWhite});
    const BlitQuad quad = blitQuadOver(4, 4);
    const struct {
        const char* name;
        int32_t type;
        uint32_t topLeft;
        uint32_t draws;
    } cases[] = {
        {"copy", BlitProgramSet::kCopy, kRed, 1},
        {"red and blue exchanged", BlitProgramSet::kCopySwapRedBlue, kBlue, 1},
        {"no program", 5, 0, 0},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that a type without a program shows zeros and not the picture
        // of the case before.
        gl().glClearColor(0, 0, 0, 0);
        gl().glClear(GL_COLOR_BUFFER_BIT);
        // The quad samples whatever texture is bound, as drawQuad is given none.
        gl().glBindTexture(GL_TEXTURE_2D, texture);
        host::GlApiWrapper wrapper(*eagl);
        programs.drawQuad(gl(), quad.proj, quad.vertices, nullptr, 0, c.type, 0);
        EXPECT_EQ(wrapper.calls("glDrawElements"), int32_t(c.draws)) << c.name;
        if (!c.draws) {
            EXPECT_EQ(target.topDownPixels(), std::vector<uint32_t>(16, 0)) << c.name;
            continue;
        }
        const uint32_t tl = c.topLeft;
        // Exchanging red and blue turns the red texel blue and the blue one red, so the left
        // column swaps. Green and white look the same either way.
        const uint32_t bl = tl == kRed ? kBlue : kRed;
        const std::vector<uint32_t> expected = {tl,     tl,     kGreen, kGreen, tl,     tl,     kGreen, kGreen,
                                                bl,     bl,     kWhite, kWhite, bl,     bl,     kWhite, kWhite};
        EXPECT_EQ(target.topDownPixels(), expected) << c.name;
    }
    gl().glDeleteTextures(1, &texture);
}

TEST_F(BlitProgramSetTest, BlendingIsPremultipliedOverWhenAsked)
{
    GlTestFramebuffer target(gl(), 4, 4);
    const BlitQuad quad = blitQuadOver(4, 4);
    // The blended draw comes first, so the second has to switch blending off and not merely leave
    // it alone. The blend function is expected to be the same after both.
    for (const uint32_t blend : {BlitProgramSet::kBlend, 0u}) {
        programs.drawQuad(gl(), quad.proj, quad.vertices, nullptr, blend, BlitProgramSet::kCopy, 0);
        EXPECT_EQ(bool(gl().glIsEnabled(GL_BLEND)), blend != 0);
        GLint source = 0;
        GLint destination = 0;
        gl().glGetIntegerv(GL_BLEND_SRC_RGB, &source);
        gl().glGetIntegerv(GL_BLEND_DST_RGB, &destination);
        // One and one minus source alpha is the over operator for colours already multiplied by
        // their alpha.
        EXPECT_EQ(source, GL_ONE);
        EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    }
}

// Each step builds on the uniform values that the steps before it left in the programs, so the
// expected counts hold only in this order.
TEST_F(BlitProgramSetTest, ASteadyDrawGivesNoUniformAgain)
{
    GlTestFramebuffer target(gl(), 4, 4);
    BlitQuad quad = blitQuadOver(4, 4);
    ColourMatrixRecord matrix;
    // Entries 0, 4 and 8 are the diagonal of the 3 by 3 matrix, which makes it the identity.
    matrix.values[0] = matrix.values[4] = matrix.values[8] = 1;
    ColourMatrixRecord other = matrix;
    // Entry 15 lies outside the nine matrix values, yet a change there must give the uniform
    // again: the whole record is compared.
    other.values[15] = 1;
    // The first entry is replaced in every step.
    float projection[4] = {0.25f, -0.25f, -1, 1};
    const struct {
        const char* step;
        int32_t type;
        const ColourMatrixRecord* matrix;
        // The luma level is part of the matrix uniform, so going from 16 to 0 gives the matrix
        // again although the record is the same.
        float luma;
        float projectionX;
        int32_t projections;
        int32_t matrices;
        // Programs with several samplers give all of them on every draw, 2 or 3 calls, while a
        // program with one gives it only the first time.
        int32_t samplers;
    } steps[] = {
        {"first draw", BlitProgramSet::kColourMatrix, &matrix, 16, 0.5f, 1, 1, 1},
        {"the same draw", BlitProgramSet::kColourMatrix, &matrix, 16, 0.5f, 0, 0, 0},
        {"a new projection", BlitProgramSet::kColourMatrix, &matrix, 16, 0.25f, 1, 0, 0},
        {"a record differing past the matrix", BlitProgramSet::kColourMatrix, &other, 16, 0.25f, 0, 1, 0},
        {"a new luma level", BlitProgramSet::kColourMatrix, &other, 0, 0.25f, 0, 1, 0},
        {"no matrix", BlitProgramSet::kColourMatrix, nullptr, 0, 0.25f, 0, 0, 0},
        // Only the last sampler index is kept.
        {"two planes", BlitProgramSet::kYuvTwoPlanes, &matrix, 16, 0.25f, 1, 1, 2},
        {"two planes again", BlitProgramSet::kYuvTwoPlanes, &matrix, 16, 0.25f, 0, 0, 2},
        {"three planes", BlitProgramSet::kYuvThreePlanes, &matrix, 16, 0.25f, 1, 1, 3},
        {"three planes again", BlitProgramSet::kYuvThreePlanes, &matrix, 16, 0.25f, 0, 0, 3},
        // Each type keeps its own values.
        {"a copy", BlitProgramSet::kCopy, &matrix, 16, 0.25f, 1, 0, 1},
        {"the same copy", BlitProgramSet::kCopy, &matrix, 16, 0.25f, 0, 0, 0},
    };
    host::GlApiWrapper wrapper(*eagl);
    for (const auto& s : steps) {
        wrapper.resetCalls();
        projection[0] = s.projectionX;
        programs.drawQuad(gl(), projection, quad.vertices, s.matrix, 0, s.type, s.luma);
        EXPECT_EQ(wrapper.calls("glUniform4f"), s.projections) << s.step;
        EXPECT_EQ(wrapper.calls("glUniformMatrix4fv"), s.matrices) << s.step;
        EXPECT_EQ(wrapper.calls("glUniform1i"), s.samplers) << s.step;
        // The draw itself is made in every step, also when all uniforms are left alone.
        EXPECT_EQ(wrapper.calls("glDrawElements"), 1) << s.step;
    }
}

TEST_F(BlitProgramSetTest, TheColourMatrixUniformHoldsTheMatrixColumnsAndTheLumaOffset)
{
    GlTestFramebuffer target(gl(), 4, 4);
    const BlitQuad quad = blitQuadOver(4, 4);
    ColourMatrixRecord matrix;
    // Nine different values, 1 to 9 row by row, so that a transposed or misplaced entry shows.
    for (int i = 0; i < 9; ++i)
        matrix.values[i] = float(i + 1);
    programs.drawQuad(gl(), quad.proj, quad.vertices, &matrix, 0, BlitProgramSet::kColourMatrix, 16);
    const GLuint program = programs.program(gl(), BlitProgramSet::kColourMatrix);
    GLfloat mat[16] = {};
    gl().glGetUniformfv(program, gl().glGetUniformLocation(program, "mat"), mat);
    // GL stores matrices by columns, so 1, 4, 7 is the first column of the rows 1 2 3, 4 5 6, 7 8
    // 9. The last column holds the offsets: the luma level 16 becomes -16 / 256 = -0.0625, and the
    // other two are -0.5.
    const std::vector<float> expected = {1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, -0.0625f, -0.5f, -0.5f, 0};
    EXPECT_EQ(std::vector<float>(mat, mat + 16), expected);
}

// Two ways to drop programs: deleteAll frees them in the current context, forgetPrograms only
// drops the names and leaves the GL objects alive.
TEST_F(BlitProgramSetTest, DeletingLetsTheProgramsGoAndForgettingLeavesThemToTheOldContext)
{
    GlTestFramebuffer target(gl(), 4, 4);
    const BlitQuad quad = blitQuadOver(4, 4);
    programs.drawQuad(gl(), quad.proj, quad.vertices, nullptr, 0, BlitProgramSet::kCopy, 0);
    const GLuint first = programs.program(gl(), BlitProgramSet::kCopy);
    // A program in use would only be marked.
    gl().glUseProgram(0);
    programs.deleteAll(gl());
    EXPECT_FALSE(gl().glIsProgram(first));

    programs.drawQuad(gl(), quad.proj, quad.vertices, nullptr, 0, BlitProgramSet::kCopy, 0);
    // Not compared with the first name, since GL may hand out a deleted name again.
    const GLuint second = programs.program(gl(), BlitProgramSet::kCopy);
    programs.forgetPrograms();
    EXPECT_TRUE(gl().glIsProgram(second));
    // A program made anew has none of the old one's uniform values.
    host::GlApiWrapper wrapper(*eagl);
    programs.drawQuad(gl(), quad.proj, quad.vertices, nullptr, 0, BlitProgramSet::kCopy, 0);
    // The forgotten program still exists and holds its name, so a newly built one must have
    // another.
    EXPECT_NE(programs.program(gl(), BlitProgramSet::kCopy), second);
    EXPECT_EQ(wrapper.calls("glUniform4f"), 1);
    EXPECT_EQ(wrapper.calls("glUniform1i"), 1);
    // The set no longer knows this program, so the test deletes it itself.
    gl().glDeleteProgram(second);
}

} // namespace
} // namespace vyr
