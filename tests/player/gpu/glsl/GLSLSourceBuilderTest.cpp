// GLSL programs built from declarations and bodies on Mesa: the assembled
// sources, attribute and sampler binding, failures that leave no GL object
// behind, and uniforms set by name in their own types.

#include <gtest/gtest.h>

#include <vector>

#include "player/gpu/glsl/GLSLSourceBuilder.h"
#include "tests/host/GlApiWrapper.h"
#include "tests/player/gpu/glsl/GlslContextFixture.h"

namespace coreplayer {
namespace {

using Stage = ShaderSourceBase::Stage;

class GLSLSourceBuilderTest : public GlslContextFixture {
protected:
    // Every uniform kind the renderer gives, each reaching the output so
    // that the compiler keeps it.
    void addUniformProgram(GLSLSourceBuilder& builder)
    {
        builder.addDeclarations(Stage::kVertex, "attribute vec2 a_position;\nattribute vec2 a_other;\n");
        builder.addDeclarations(Stage::kVertex, "uniform mat4 u_matrices[2];\nuniform mat3 u_rotation;\n");
        builder.addBody(Stage::kVertex, "vec3 p = u_rotation * vec3(a_position + a_other, 1.0);\n");
        builder.addBody(Stage::kVertex, "gl_Position = u_matrices[0] * u_matrices[1] * vec4(p, 1.0);\n");
        // GLSL ES gives fragment floats no default precision, so this statement has to precede the
        // first float declaration.
        builder.addDeclarations(Stage::kFragment, "precision mediump float;\nuniform float u_scale;\n");
        builder.addDeclarations(Stage::kFragment, "uniform vec3 u_offset;\nuniform vec4 u_colour;\n");
        builder.addDeclarations(Stage::kFragment, "uniform sampler2D u_texture;\n");
        // The statement is left open here and finished by the next call, so it compiles only if
        // body pieces are joined in call order.
        builder.addBody(Stage::kFragment, "gl_FragColor = u_colour * u_scale + vec4(u_offset, 0.0)");
        builder.addBody(Stage::kFragment, " + texture2D(u_texture, vec2(0.5));\n");
        // Locations 3 and 5 are ones a linker would hardly pick unasked for two attributes, so
        // finding them later shows that the binding took effect.
        builder.bindAttribute(3, "a_position");
        builder.bindAttribute(5, "a_other");
        builder.bindSampler(1, "u_texture");
    }

    std::vector<float> uniformValues(const GLSLProgram& program, const char* name, size_t count)
    {
        // GL writes the uniform's full size whatever count says, so count must cover it: 4 for a
        // vec4, 9 for a mat3, 16 for one mat4 element. An absent name leaves the zeros and raises
        // a GL error.
        std::vector<float> values(count);
        const GLint location = gl().glGetUniformLocation(program.programName(), name);
        gl().glGetUniformfv(program.programName(), location, values.data());
        return values;
    }
};

TEST_F(GLSLSourceBuilderTest, EachStageIsItsDeclarationsThenMainAroundItsBody)
{
    GLSLSourceBuilder builder(*this);
    builder.addDeclarations(Stage::kVertex, "attribute vec2 a;\n");
    builder.addBody(Stage::kVertex, "gl_Position = vec4(a, 0.0, 1.0);\n");
    // Added after a body on purpose: it must still end up above main, behind the earlier
    // declaration.
    builder.addDeclarations(Stage::kVertex, "uniform float u;\n");
    builder.addBody(Stage::kFragment, "gl_FragColor = vec4(1.0);\n");
    EXPECT_EQ(builder.source(Stage::kVertex),
              "attribute vec2 a;\nuniform float u;\nvoid main() {\ngl_Position = vec4(a, 0.0, 1.0);\n}");
    EXPECT_EQ(builder.source(Stage::kFragment), "void main() {\ngl_FragColor = vec4(1.0);\n}");
}

TEST_F(GLSLSourceBuilderTest, AttributesLinkAtTheirBoundLocations)
{
    GLSLSourceBuilder builder(*this);
    addUniformProgram(builder);
    const std::unique_ptr<GLSLProgram> program = builder.linkProgram();
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(gl().glGetAttribLocation(program->programName(), "a_position"), 3);
    EXPECT_EQ(gl().glGetAttribLocation(program->programName(), "a_other"), 5);
    EXPECT_GE(program->uniformLocation("u_colour"), 0);
    EXPECT_EQ(program->uniformLocation("u_absent"), -1);
}

TEST_F(GLSLSourceBuilderTest, UniformsSetByNameReachTheirOwnTypes)
{
    GLSLSourceBuilder builder(*this);
    addUniformProgram(builder);
    const std::unique_ptr<GLSLProgram> program = builder.linkProgram();
    ASSERT_NE(program, nullptr);
    // The glUniform calls act on the current program, so it has to be in use before any setter
    // runs.
    program->use();
    const uint8_t colour[4] = {255, 128, 0, 255};
    program->setColorBytes("u_colour", colour);
    program->setFloat1("u_scale", 0.25f);
    program->setFloat3("u_offset", 1, 2, 3);
    // Three registers of a mat3, the fourth component of each dropped.
    const float rotation[12] = {1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99};
    // The 99s mark the dropped components: twelve floats go in, and the read-back must be 1 to 9
    // without them.
    program->setVec4x3("u_rotation", rotation);
    // The values 0 to 31 are all different, so reading back 16 to 31 from u_matrices[1] shows that
    // the second matrix was sent and not the first one twice.
    std::vector<float> matrices(32);
    for (size_t i = 0; i < matrices.size(); ++i)
        matrices[i] = float(i);
    program->setMatrices4("u_matrices", matrices.data(), 2);
    // A name the program lacks has to be ignored quietly; the glGetError check at the end would
    // catch an error from it.
    program->setFloat1("u_absent", 1);

    const std::vector<float> gotColour = uniformValues(*program, "u_colour", 4);
    EXPECT_FLOAT_EQ(gotColour[0], 1.0f);
    // Bytes are scaled by 255, not 256: 128 / 255 = 0.50196.
    EXPECT_NEAR(gotColour[1], 0.50196, 1e-5);
    EXPECT_FLOAT_EQ(gotColour[2], 0.0f);
    EXPECT_EQ(uniformValues(*program, "u_scale", 1), std::vector<float>{0.25f});
    EXPECT_EQ(uniformValues(*program, "u_offset", 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(uniformValues(*program, "u_rotation", 9), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(uniformValues(*program, "u_matrices[1]", 16),
              std::vector<float>(matrices.begin() + 16, matrices.end()));

    // Nine floats without padding, in descending order so that the values left by setVec4x3 cannot
    // pass for them.
    const float packed[9] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    program->setPacked("u_rotation", packed, 1);
    EXPECT_EQ(uniformValues(*program, "u_rotation", 9), std::vector<float>(packed, packed + 9));
    // GL keeps an error until it is asked for, so this one check covers all the calls above,
    // including a setter of the wrong type for its uniform.
    EXPECT_EQ(gl().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLSLSourceBuilderTest, ASamplerReadsTheUnitItWasBoundTo)
{
    GLuint textures[2];
    gl().glGenTextures(2, textures);
    // Unit 0 is red and unit 1 blue. A sampler starts at unit 0, so a lost binding would draw red.
    const uint8_t texels[2][4] = {{255, 0, 0, 255}, {0, 0, 255, 255}};
    for (int32_t unit = 0; unit < 2; ++unit) {
        gl().glActiveTexture(GL_TEXTURE0 + unit);
        gl().glBindTexture(GL_TEXTURE_2D, textures[unit]);
        gl().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels[unit]);
        // The default minifying filter wants mipmaps; with only level 0 the texture would be
        // incomplete and would not sample its colour.
        gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    GLuint target;
    GLuint framebuffer;
    gl().glGenTextures(1, &target);
    // The target gets a unit of its own: unit 1 is still active after the loop, and binding there
    // would displace the blue texture.
    gl().glActiveTexture(GL_TEXTURE2);
    gl().glBindTexture(GL_TEXTURE_2D, target);
    gl().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl().glGenFramebuffers(1, &framebuffer);
    gl().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    ASSERT_EQ(gl().glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    gl().glViewport(0, 0, 4, 4);

    GLSLSourceBuilder builder(*this);
    builder.addDeclarations(Stage::kVertex, "attribute vec2 a_position;\n");
    builder.addBody(Stage::kVertex, "gl_Position = vec4(a_position, 0.0, 1.0);\n");
    builder.addDeclarations(Stage::kFragment, "precision mediump float;\nuniform sampler2D u_texture;\n");
    builder.addBody(Stage::kFragment, "gl_FragColor = texture2D(u_texture, vec2(0.5));\n");
    builder.bindAttribute(0, "a_position");
    builder.bindSampler(1, "u_texture");
    const std::unique_ptr<GlProgramBase> program = builder.link();
    ASSERT_NE(program, nullptr);
    program->use();
    // One oversized triangle covers the whole clip square, its long edge just passing through (1,
    // 1), so any pixel of the target can be read.
    const float triangle[] = {-1, -1, 3, -1, -1, 3};
    gl().glEnableVertexAttribArray(0);
    // The pointer is to client memory, which GL reads at the draw call, so the array has to live
    // until then.
    gl().glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, triangle);
    gl().glDrawArrays(GL_TRIANGLES, 0, 3);
    uint8_t pixel[4] = {};
    gl().glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4), (std::vector<uint8_t>{0, 0, 255, 255}));

    gl().glDisableVertexAttribArray(0);
    gl().glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl().glDeleteFramebuffers(1, &framebuffer);
    gl().glDeleteTextures(1, &target);
    gl().glDeleteTextures(2, textures);
}

TEST_F(GLSLSourceBuilderTest, AFailureGivesNoProgramAndKeepsNoGLObject)
{
    const struct {
        const char* what;
        const char* vertexBody;
        const char* fragmentDeclarations;
        const char* fragmentBody;
        // A compile failure stops before a program object is created, so 0; a link failure needs
        // one, which must then be deleted, so 1.
        int32_t programsMade;
    } cases[] = {
        {"vertex stage does not compile", "gl_Position = undefined;\n", "", "gl_FragColor = vec4(1.0);\n", 0},
        {"fragment stage does not compile", "gl_Position = vec4(0.0);\n", "", "gl_FragColor = 1;\n", 0},
        {"stages do not link", "gl_Position = vec4(0.0);\n", "precision mediump float;\nvarying vec4 v_missing;\n",
         "gl_FragColor = v_missing;\n", 1},
    };
    for (const auto& c : cases) {
        // A fresh wrapper for each case starts its call counts from zero.
        host::GlApiWrapper wrapper(*context);
        {
            // The builder lives in an inner scope so that whatever it releases on destruction is
            // counted before the checks below.
            GLSLSourceBuilder builder(*this);
            builder.addBody(Stage::kVertex, c.vertexBody);
            builder.addDeclarations(Stage::kFragment, c.fragmentDeclarations);
            builder.addBody(Stage::kFragment, c.fragmentBody);
            EXPECT_EQ(builder.link(), nullptr) << c.what;
        }
        // The counts are compared with each other, since how many shaders get created depends on
        // which stage fails first.
        EXPECT_EQ(wrapper.calls("glCreateShader"), wrapper.calls("glDeleteShader")) << c.what;
        EXPECT_EQ(wrapper.calls("glCreateProgram"), c.programsMade) << c.what;
        EXPECT_EQ(wrapper.calls("glDeleteProgram"), c.programsMade) << c.what;
    }
}

TEST_F(GLSLSourceBuilderTest, AProgramDeletesItsGLObjectWhenItGoes)
{
    host::GlApiWrapper wrapper(*context);
    GLuint name = 0;
    {
        GLSLSourceBuilder builder(*this);
        builder.addBody(Stage::kVertex, "gl_Position = vec4(0.0);\n");
        builder.addBody(Stage::kFragment, "gl_FragColor = vec4(1.0);\n");
        const std::unique_ptr<GLSLProgram> program = builder.linkProgram();
        ASSERT_NE(program, nullptr);
        name = program->programName();
        // Shows that the name was live, without which the GL_FALSE at the end would prove nothing.
        EXPECT_EQ(gl().glIsProgram(name), GL_TRUE);
    }
    EXPECT_EQ(wrapper.calls("glDeleteProgram"), 1);
    // GL only marks a program for deletion while it is current. This one is never put in use, so
    // its name goes at once.
    EXPECT_EQ(gl().glIsProgram(name), GL_FALSE);
}

} // namespace
} // namespace coreplayer
