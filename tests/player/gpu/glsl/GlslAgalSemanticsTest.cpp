/*
 * Checks translated AGAL by what it draws: a wrong translation shows as a colour difference,
 * whatever the GLSL text looks like. SetUp leaves a framebuffer bound and textures on units 0 and
 * 1, generated() and reference() turn one SemanticsCase into two linked programs, draw() renders a
 * program with fixed vertices and constants, and expectSamePixels() compares the results. The
 * vendor test compares a pair uploaded under various GL strings with the same pair uploaded
 * without any. The sampling test builds its cases in loops and changes the texture state before
 * each pair of draws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "player/gpu/agal/AgalUsage.h"
#include "player/gpu/agal/AgalValidator.h"
#include "player/gpu/glsl/AgalProgramUpload.h"
#include "player/gpu/glsl/GlslProgramBuilder.h"
#include "tests/host/GlApiWrapper.h"
#include "tests/player/gpu/agal/AgalTestSupport.h"
#include "tests/player/gpu/glsl/GlslContextFixture.h"

namespace coreplayer {

namespace {

// A source's swizzle is read per destination component: "mov t0.zw, t1.xyxy"
// moves t1.xy into t0.zw. What a pair computes, judged by drawing: the GLSL written for a program
// pair and a hand-written GLSL ES equivalent, drawn over the same 32 x 32
// framebuffer with the same inputs, must give the same pixels.
constexpr int32_t kSide = 32;

// Holds bare pointers and owns nothing. The table below fills it with literals; a case built at
// run time must keep its strings alive until both programs are built.
struct SemanticsCase {
    const char* family;
    const char* vertex;
    const char* fragment;
    // The equivalent: the vertex body (a0 is the position, a1 a coordinate
    // in 0..1) and the fragment body, over "v0" and "v1".
    const char* referenceVertex;
    // May use fc0 to fc3, s0 and s1, which reference() declares, and must write gl_FragColor
    // itself.
    const char* referenceFragment;
    // Drawn over a depth of 0.5 with the less test on, so that a written
    // depth shows in the colour that passes.
    bool depthTested = false;
};

// Passes a1 through, so a fragment program that reads v0 works on values that vary over the whole
// quad.
constexpr const char* kPlainVertex = "agal 1 vertex\nmov o0, a0\nmov v0, a1\n";
// Sets no position: reference() appends that statement to each vertex body.
constexpr const char* kPlainReferenceVertex = "v0 = a1;\n";

// Some expectations are easy to misread. A bias counts in eighths of a level, so bias32 becomes
// 4.0. ifg is taken as greater or equal, and ddy as the negated dFdy, hence the double minus in
// the conditionals case. In the indirect case a2.x is 2, so c[t0.x+1] reads element 3. In the
// powers case c3 is added first, which keeps the operand above zero, so that rcp, rsq and log stay
// finite.
const SemanticsCase kCases[] = {
    {"arithmetic", kPlainVertex,
     "agal 1 fragment\nadd t0, v0, c0\nmul t0, t0, c1\nsub t0, t0, v0.yxzw\nmin t0, t0, c2\nmax t0, t0, v0\n"
     "frc t1, t0\nmov o0, t1\n",
     kPlainReferenceVertex,
     "vec4 t = (v0 + fc0) * fc1 - v0.yxzw; t = max(min(t, fc2), v0); gl_FragColor = fract(t);\n"},
    {"powers", kPlainVertex,
     "agal 1 fragment\nadd t0, v0, c3\nrcp t1, t0\nsqt t2, t0\nrsq t3, t0\npow t0, t0, c1\nmul t0, t0, t1\n"
     "exp t1, t2\nlog t2, t3\nadd t0, t0, t1\nadd t0, t0, t2\nmul t0, t0, c0\nmov o0, t0\n",
     kPlainReferenceVertex,
     "vec4 a = v0 + fc3; vec4 t = pow(abs(a), fc1) * (1.0 / a) + exp2(sqrt(abs(a))) + log2(inversesqrt(abs(a)));\n"
     "gl_FragColor = t * fc0;\n"},
    {"products", kPlainVertex,
     "agal 1 fragment\ndp3 t0.x, v0, c1\ndp4 t0.y, v0, c2\nm33 t1.xyz, v0, c0\nm34 t2.xyz, v0, c1\nmov t0.zw, t1.xyxy\n"
     "m44 t3, t0, c0\nadd t3, t3, t2.xyzz\nmul t3, t3, c3\nmov o0, t3\n",
     kPlainReferenceVertex,
     "vec4 t0 = vec4(dot(v0.xyz, fc1.xyz), dot(v0, fc2), 0.0, 0.0);\n"
     "vec3 m33 = vec3(dot(v0.xyz, fc0.xyz), dot(v0.xyz, fc1.xyz), dot(v0.xyz, fc2.xyz));\n"
     "vec3 m34 = vec3(dot(v0, fc1), dot(v0, fc2), dot(v0, fc3));\n"
     "t0.zw = m33.xy;\n"
     "vec4 m44 = vec4(dot(t0, fc0), dot(t0, fc1), dot(t0, fc2), dot(t0, fc3));\n"
     "gl_FragColor = (m44 + m34.xyzz) * fc3;\n"},
    {"modifiers", kPlainVertex,
     "agal 1 fragment\nsub t0, v0, c3\nneg t1, t0\nabs t2, t0\nmul t1, t1, c1\nsat t1, t1\nadd t1, t1, t2\n"
     "mov o0, t1\n",
     kPlainReferenceVertex,
     "vec4 t = v0 - fc3; gl_FragColor = clamp(-t * fc1, 0.0, 1.0) + abs(t);\n"},
    {"comparisons", kPlainVertex,
     "agal 1 fragment\nsge t0, v0, c3\nslt t1, v0.yxwz, c3\nseq t2.x, v0.x, v0.x\nsne t2.y, v0.x, v0.y\n"
     "mov t2.zw, t0.xyxy\nadd t0, t0, t1\nmul t0, t0, c0\nadd t0, t0, t2\nmul t0, t0, c0\nmov o0, t0\n",
     kPlainReferenceVertex,
     "vec4 t0 = vec4(greaterThanEqual(v0, fc3)); vec4 t1 = vec4(lessThan(v0.yxwz, fc3));\n"
     "vec4 t2 = vec4(float(v0.x == v0.x), float(v0.x != v0.y), t0.xy);\n"
     "gl_FragColor = ((t0 + t1) * fc0 + t2) * fc0;\n"},
    {"kil", kPlainVertex, "agal 1 fragment\nsub t0, v0, c3\nkil t0.x\nkil t0.y\nmov o0, v0\n", kPlainReferenceVertex,
     "if (v0.x - fc3.x < 0.0 || v0.y - fc3.y < 0.0) discard; gl_FragColor = v0;\n"},
    {"texture", kPlainVertex,
     "agal 1 fragment\nmul t1, v0, c1\ntex t0, v0, s0<2d,linear,mipnone,repeat>\n"
     "tex t1.xy, v0, s0<2d,linear,mipnone,repeat>\nadd t0, t0, t1.xyyy\nmul t0, t0, c0\nmov o0, t0\n",
     kPlainReferenceVertex,
     "vec4 a = texture2D(s0, v0.xy); vec4 t1 = v0 * fc1; t1.xy = texture2D(s0, v0.xy).xy;\n"
     "gl_FragColor = (a + t1.xyyy) * fc0;\n"},
    {"texture bias", kPlainVertex,
     "agal 1 fragment\ntex t0, v0, s0<2d,linear,miplinear,repeat,bias32>\nmov o0, t0\n", kPlainReferenceVertex,
     "gl_FragColor = texture2D(s0, v0.xy, 4.0);\n"},
    {"cube", kPlainVertex,
     "agal 1 fragment\nsub t1, v0, c3\ntex t0, t1, s1<cube,nearest,mipnone,clamp>\nmov o0, t0\n",
     kPlainReferenceVertex, "gl_FragColor = textureCube(s1, (v0 - fc3).xyz);\n"},
    {"indirect constants", "agal 1 vertex\nmov o0, a0\nmov t0, a2\nmov v0, c[t0.x+1]\nmov v1, a1\n",
     "agal 1 fragment\nadd t0, v0, v1\nmul t0, t0, c0\nmov o0, t0\n",
     "v0 = vcarrr[int(a2.x) + 1]; v1 = a1;\n", "gl_FragColor = (v0 + v1) * fc0;\n"},
    {"conditionals", "agal 2 vertex\nmov o0, a0\nmov v0, a1\n",
     "agal 2 fragment\nife v0.x, c3.x\nmov t0, c1\nels\nifg v0.y, c3.y\nmov t0, v0\nels\nmov t0, c2\neif\neif\n"
     "ddx t1, v0\nddy t2, v0\nmul t1, t1, c0\nmul t2, t2, c0\nadd t0, t0, t1\nsub t0, t0, t2\nmov o0, t0\n",
     "v0 = a1;\n",
     "vec4 t0; if (v0.x == fc3.x) { t0 = fc1; } else { if (v0.y >= fc3.y) { t0 = v0; } else { t0 = fc2; } }\n"
     "gl_FragColor = t0 + dFdx(v0) * fc0 - (-dFdy(v0)) * fc0;\n"},
    {"depth output", "agal 2 vertex\nmov o0, a0\nmov v0, a1\n",
     "agal 2 fragment\nmul t0.x, v0.x, c1.z\nsub t0.x, t0.x, c3.x\nmov d0.x, t0.x\nmov o0, v0\n", "v0 = a1;\n",
     "gl_FragDepthEXT = clamp(v0.x * fc1.z - fc3.x, 0.0, 1.0); gl_FragColor = v0;\n", true},
};

// Row n is given to fragment constant fcn, and element c of the vertex array gets row c % 4. The
// values matter to the cases: c3 lies inside the range of v0, so that kil, the comparisons and the
// conditionals take both outcomes within one draw. With c1.z = 2 and c3.x = 0.5, the depth case
// writes v0.x * 2 - 0.5.
const float kConstants[4][4] = {
    {0.5f, 0.25f, 0.75f, 1.0f},
    {1.5f, 0.75f, 2.0f, 0.5f},
    {0.8f, 0.6f, 0.9f, 0.7f},
    {0.5f, 0.45f, 0.2f, 0.1f},
};

// Adds a render target and sampled textures to the context fixture. The framebuffer stays bound
// from SetUp to TearDown; draw() depends on that and never binds one itself.
class GlslAgalSemanticsTest : public GlslContextFixture {
protected:
    void SetUp() override
    {
        GlslContextFixture::SetUp();
        // GTEST_SKIP in the base SetUp returns from that function alone, so the skip has to be
        // asked for here. Going on would call gl() on a null context.
        if (IsSkipped())
            return;
        const host::GlApi& g = gl();
        g.glGenTextures(1, &m_target);
        g.glBindTexture(GL_TEXTURE_2D, m_target);
        // A null pointer allocates the storage without filling it; draw() clears the target before
        // it is read.
        g.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        g.glGenFramebuffers(1, &m_framebuffer);
        g.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        g.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_target, 0);
        // The depth buffer serves the cases with depthTested set; without an attached depth buffer
        // the depth test would let everything pass.
        g.glGenRenderbuffers(1, &m_depth);
        g.glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
        g.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, kSide, kSide);
        g.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
        ASSERT_EQ(g.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        // A 4 x 4 texture of distinct texels on unit 0.
        std::vector<uint8_t> texels(4 * 4 * 4);
        // The factor 37 is odd, so the 64 bytes stay distinct after the cast wraps them: i = 7
        // gives 270, stored as 14.
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = uint8_t(i * 37 + 11);
        g.glGenTextures(1, &m_texture);
        g.glActiveTexture(GL_TEXTURE0);
        g.glBindTexture(GL_TEXTURE_2D, m_texture);
        g.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        // The mip levels are needed for the trilinear filter set next, and the texture bias case
        // reads a smaller level through its bias of 4.0. A minifying filter with mipmaps over a
        // lone level 0 would leave the texture incomplete.
        g.glGenerateMipmap(GL_TEXTURE_2D);
        g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        // A cube of six differently coloured 2 x 2 faces on unit 1.
        g.glGenTextures(1, &m_cube);
        g.glActiveTexture(GL_TEXTURE1);
        g.glBindTexture(GL_TEXTURE_CUBE_MAP, m_cube);
        // The six face targets are consecutive GL values, starting at positive X, so a face number
        // can be added to the first.
        for (GLenum face = 0; face < 6; ++face) {
            std::vector<uint8_t> faceTexels(2 * 2 * 4);
            // Bytes may wrap here too: face 5 with i = 15 gives 200 + 195 = 395, stored as 139.
            for (size_t i = 0; i < faceTexels.size(); ++i)
                faceTexels[i] = uint8_t(face * 40 + i * 13);
            g.glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                           faceTexels.data());
        }
        // The cube has just one level, while GL's default minifying filter uses mipmaps. Without
        // this line the cube would be incomplete and would not give its colours.
        g.glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        g.glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Makes unit 0 active again. The cube stays bound on unit 1, where s1 looks for it.
        g.glActiveTexture(GL_TEXTURE0);
    }
    void TearDown() override
    {
        // After a skip there is no context and nothing to delete. If SetUp stopped at a failed
        // assertion, names not yet generated are still 0, which the GL delete calls ignore.
        if (!IsSkipped()) {
            gl().glDeleteFramebuffers(1, &m_framebuffer);
            gl().glDeleteRenderbuffers(1, &m_depth);
            gl().glDeleteTextures(1, &m_target);
            gl().glDeleteTextures(1, &m_texture);
            gl().glDeleteTextures(1, &m_cube);
        }
        // Comes last, because the base makes no context current and the names above can be deleted
        // only while theirs is.
        GlslContextFixture::TearDown();
    }

    // Draws the quad and returns 32 * 32 * 4 = 4096 bytes of RGBA. It sets the program,
    // attributes, uniforms and clear values anew, so two draws may run in either order. Texture
    // state and the framebuffer are taken as they stand.
    std::vector<uint8_t> draw(GLSLProgram& program, bool depthTested = false)
    {
        const host::GlApi& g = gl();
        // Two triangles over the target; a1 runs 0..1 with a small tilt so
        // that no component is constant, a2 holds the indirect index.
        static const float kQuad[] = {
            -1, -1, 0, 1, 0.0f, 0.1f, 0.2f, 0.9f, 2, 0, 0, 0, //
            1,  -1, 0, 1, 1.0f, 0.0f, 0.6f, 0.3f, 2, 0, 0, 0, //
            -1, 1,  0, 1, 0.1f, 1.0f, 0.4f, 0.5f, 2, 0, 0, 0, //
            1,  1,  0, 1, 0.9f, 0.9f, 0.8f, 0.1f, 2, 0, 0, 0, //
        };
        // One vertex is 12 floats, three attributes of four, so the stride is 48 bytes.
        const int32_t stride = 12 * sizeof(float);
        program.use();
        // Attribute a starts at float 4 * a of a vertex. The locations must match the registers:
        // SamplerUnitsAndAttributeLocations expects a program that reads a0 and a3 to have them at
        // 0 and 1, so a case that skipped a1 would read its a2 from the wrong column.
        for (GLuint a = 0; a < 3; ++a) {
            g.glEnableVertexAttribArray(a);
            // The pointer is to client memory, which GL reads at the draw call and not here. The
            // array is static, and no buffer may be bound to GL_ARRAY_BUFFER, or the address would
            // count as an offset.
            g.glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, stride, kQuad + 4 * a);
        }
        const GLuint name = program.programName();
        char uniform[16];
        for (int32_t c = 0; c < 4; ++c) {
            std::snprintf(uniform, sizeof(uniform), "fc%d", c);
            // A constant the program does not use has location -1, which glUniform4fv ignores
            // without an error.
            g.glUniform4fv(g.glGetUniformLocation(name, uniform), 1, kConstants[c]);
        }
        // Sets the vertex constant array element by element. Programs without indirect access have
        // no such array, and the vertex constants they name directly are not set here, so a new
        // case should not rely on them.
        for (int32_t c = 0; c < 250; ++c) {
            std::snprintf(uniform, sizeof(uniform), "vcarrr[%d]", c);
            const GLint location = g.glGetUniformLocation(name, uniform);
            if (location >= 0)
                g.glUniform4fv(location, 1, kConstants[c % 4]);
        }
        // The translated vertex shader multiplies its y by yflip. A uniform starts at 0, which
        // would flatten the quad to a line. The reference has no yflip, so the call does nothing
        // there.
        g.glUniform1f(g.glGetUniformLocation(name, "yflip"), 1.0f);
        g.glViewport(0, 0, kSide, kSide);
        g.glClearColor(0, 0, 0, 0);
        // The quad has z = 0 and w = 1, which ends up as window depth 0. Under the less test
        // against 0.5 it would pass everywhere unless the fragment shader writes a depth of its
        // own.
        g.glClearDepthf(0.5f);
        g.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (depthTested) {
            g.glEnable(GL_DEPTH_TEST);
            g.glDepthFunc(GL_LESS);
        }
        g.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // Turned off without asking, so that a later draw that is not depth tested is not
        // affected.
        g.glDisable(GL_DEPTH_TEST);
        std::vector<uint8_t> pixels(kSide * kSide * 4);
        // A row takes 128 bytes, a multiple of GL's default pack alignment of 4, so the rows come
        // back without padding.
        g.glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        for (GLuint a = 0; a < 3; ++a)
            g.glDisableVertexAttribArray(a);
        return pixels;
    }

    // Translates both stages into one builder and links them. The log is filled on success as
    // well: expectSamePixels() prints the fragment source when the pixels differ.
    std::unique_ptr<GLSLProgram> generated(const SemanticsCase& c, std::string& log)
    {
        GlslProgramBuilder builder(*this);
        for (auto [stage, text] : {std::pair{ShaderSourceBase::kVertex, c.vertex},
                                   std::pair{ShaderSourceBase::kFragment, c.fragment}}) {
            const std::vector<uint8_t> bytes = agaltest::program(text);
            // EXPECT is used because ASSERT returns without a value and does not compile in a
            // function that returns one. A failed step is recorded, and the caller then asserts on
            // the program.
            EXPECT_TRUE(agal::validateAgalProgram(bytes.data(), bytes.size(), false, 5, nullptr, "")) << text;
            // Filled from this stage's bytes and handed to the translation, so each stage needs a
            // summary of its own.
            AgalUsageSummary summary;
            agal::summarizeAgalProgram(bytes.data(), bytes.size(), summary);
            EXPECT_TRUE(builder.translateAgalForDevice(stage, bytes.data(), bytes.size(), summary, nullptr, nullptr,
                                                       false, 2));
        }
        std::unique_ptr<GLSLProgram> program = builder.buildProgram();
        log = builder.source(ShaderSourceBase::kFragment) + "\n" + builder.errorText();
        return program;
    }

    // Links the hand-written bodies inside fixed declarations. Both varyings are declared in both
    // stages, so a case may use v0 alone.
    std::unique_ptr<GLSLProgram> reference(const SemanticsCase& c, std::string& log)
    {
        GLSLSourceBuilder source(*this);
        source.addDeclarations(ShaderSourceBase::kVertex,
                               "attribute highp vec4 a0;\nattribute highp vec4 a1;\nattribute highp vec4 a2;\n"
                               "uniform highp vec4 vcarrr[250];\nvarying highp vec4 v0;\nvarying highp vec4 v1;\n");
        source.addBody(ShaderSourceBase::kVertex, c.referenceVertex);
        // The same mapping of depth from 0..w to -w..w that the translated shader applies: z = 0
        // with w = 1 gives -1. Without it the two programs would differ in depth and clipping.
        source.addBody(ShaderSourceBase::kVertex, "gl_Position = vec4(a0.x, a0.y, a0.z*2.0 - a0.w, a0.w);\n");
        // The #extension lines come first, since GLSL ES wants them before other statements. They
        // are for dFdx, dFdy and gl_FragDepthEXT; "enable" gives a warning and not an error where
        // one is not supported.
        source.addDeclarations(ShaderSourceBase::kFragment,
                               "#extension GL_OES_standard_derivatives : enable\n#extension GL_EXT_frag_depth : enable\nprecision mediump float;\n"
                               "uniform highp vec4 fc0;\nuniform highp vec4 fc1;\nuniform highp vec4 fc2;\n"
                               "uniform highp vec4 fc3;\nuniform sampler2D s0;\nuniform samplerCube s1;\nvarying highp vec4 v0;\n"
                               "varying highp vec4 v1;\n");
        // The attribute and sampler bindings that follow come before linkProgram(), as an
        // attribute binding takes effect at the next link.
        source.addBody(ShaderSourceBase::kFragment, c.referenceFragment);
        for (int32_t a = 0; a < 3; ++a)
            source.bindAttribute(a, ("a" + std::to_string(a)).c_str());
        source.bindSampler(0, "s0");
        source.bindSampler(1, "s1");
        std::unique_ptr<GLSLProgram> program = source.linkProgram();
        log = source.errorText();
        return program;
    }

    // Both vectors must have the same length, as draw() gives them; a's length bounds the loop.
    // One step of difference per byte is allowed for rounding: 127 against 128 passes, 126 against
    // 128 does not.
    static void expectSamePixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, const std::string& log)
    {
        int32_t worst = 0;
        int32_t lit = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            worst = std::max(worst, std::abs(int32_t(a[i]) - int32_t(b[i])));
            // Counts lit bytes of the first image, alpha included. The other image is within one
            // step of it if the check above holds.
            lit += a[i] != 0;
        }
        EXPECT_LE(worst, 1) << log;
        // The draw must show something for the comparison to mean anything.
        EXPECT_GT(lit, 0);
    }

    // GL names, all 0 until SetUp generates them.
    GLuint m_framebuffer = 0;
    GLuint m_depth = 0;
    GLuint m_target = 0;
    GLuint m_texture = 0;
    GLuint m_cube = 0;
};

TEST_F(GlslAgalSemanticsTest, GeneratedGlslDrawsAsItsHandWrittenEquivalent)
{
    for (const SemanticsCase& c : kCases) {
        SCOPED_TRACE(c.family);
        std::string generatedLog;
        std::string referenceLog;
        const std::unique_ptr<GLSLProgram> mine = generated(c, generatedLog);
        const std::unique_ptr<GLSLProgram> theirs = reference(c, referenceLog);
        ASSERT_TRUE(mine) << generatedLog;
        ASSERT_TRUE(theirs) << referenceLog;
        // The two draws are function arguments, whose order C++ leaves open; draw() sets up enough
        // state for that not to matter.
        expectSamePixels(draw(*mine, c.depthTested), draw(*theirs, c.depthTested), generatedLog);
        if (c.depthTested) {
            // Part of the quad lies in front of the cleared depth and part
            // behind it, so the written depth decides which pixels show.
            const std::vector<uint8_t> a = draw(*mine, true);
            // The written depth v0.x * 2 - 0.5 is below the cleared 0.5 where v0.x is under 0.5,
            // so about half of the quad stays black. The check wants more than 4096 / 8 = 512 zero
            // bytes, the size of 128 pixels out of 1024. If the depth were not written, the whole
            // quad would pass.
            const size_t unlit = size_t(std::count(a.begin(), a.end(), uint8_t(0)));
            EXPECT_GT(unlit, a.size() / 8);
        }
    }
}

// The workarounds follow the GL strings the context answers: a device reads
// them from GL and passes them on. Under each the program must still draw
// what it draws without one.
TEST_F(GlslAgalSemanticsTest, VendorWorkaroundsFromTheContextsStringsDrawAsWithoutThem)
{
    // One pair of GL strings and what it should change in the fragment shader. A sign given as
    // null means that the text must be absent.
    struct VendorCase {
        const char* vendor;
        const char* renderer;
        // Text the fragment shader has only under the workaround, or null.
        const char* discardSign;
        const char* normalizeSign;
        // Whether temporaries are declared highp; the test looks at t1.
        bool highp;
    };
    // The rows mark where each workaround ends. The bare Tegra name gets the discard form and
    // highp, Tegra 3 gets highp alone, Tegra 4 gets neither. The same renderer under another
    // vendor gets nothing, so both strings have to match. The last row answers null for both.
    const VendorCase kVendors[] = {
        {"NVIDIA Corporation", "NVIDIA Tegra", "bool dodiscard=false;", nullptr, true},
        {"NVIDIA Corporation", "NVIDIA Tegra 3", nullptr, nullptr, true},
        {"NVIDIA Corporation", "NVIDIA Tegra 4", nullptr, nullptr, false},
        {"Other", "NVIDIA Tegra", nullptr, nullptr, false},
        {"Qualcomm", "Adreno (TM) 320", nullptr, "highp vec4 ht;", false},
        {"Qualcomm", "Adreno (TM) 330", nullptr, "highp vec4 ht;", false},
        {"Qualcomm", "Adreno (TM) 305", nullptr, nullptr, false},
        {nullptr, nullptr, nullptr, nullptr, false},
    };
    // All three kill on one component and normalize, so either workaround has something to act on.
    // They use t1, whose declaration shows the precision. The pixels compared are those of the
    // first output.
    const std::pair<const char*, const char*> kPrograms[] = {
        {kPlainVertex, "agal 1 fragment\nsub t0, v0, c3\nkil t0.x\nnrm t1.xyz, v0\nmov t1.w, v0.w\nmov o0, t1\n"},
        {"agal 2 vertex\nmov o0, a0\nmov v0, a1\n",
         "agal 2 fragment\nsub t0, v0, c3\nkil t0.y\nnrm t1.xyz, v0\nmov t1.w, v0.w\nmov o0, t1\n"},
        // Several outputs: the discard workaround holds back only the first.
        {"agal 2 vertex\nmov o0, a0\nmov v0, a1\n",
         "agal 2 fragment\nsub t0, v0, c3\nkil t0.y\nnrm t1.xyz, v0\nmov t1.w, v0.w\nmov o0, t1\nmov o1, v0\n"},
    };
    for (auto [vertexText, fragmentText] : kPrograms) {
        SCOPED_TRACE(fragmentText);
        const std::vector<uint8_t> vertex = agaltest::program(vertexText);
        const std::vector<uint8_t> fragment = agaltest::program(fragmentText);
        // Takes the path a device would, from bytecode to linked program. The pair points into the
        // two vectors above, which live as long as the lambda is used. Summaries and report are
        // new for each call, so nothing carries over between vendors.
        auto upload = [&](const char* vendor, const char* renderer) {
            AgalProgramPair pair;
            pair.vertex = vertex.data();
            pair.vertexLength = vertex.size();
            pair.fragment = fragment.data();
            pair.fragmentLength = fragment.size();
            pair.profile = 5;
            pair.vendor = vendor;
            pair.renderer = renderer;
            AgalUsageSummary vertexSummary;
            AgalUsageSummary fragmentSummary;
            agal::AgalErrorReport report;
            agal::initAgalErrorReport(report, nullptr, true);
            return uploadAgalProgramPair(*this, pair, vertexSummary, fragmentSummary, report);
        };
        // The baseline is uploaded and drawn before any wrapper answers for GL.
        const std::unique_ptr<GLSLProgram> plain = upload(nullptr, nullptr);
        ASSERT_TRUE(plain);
        const std::vector<uint8_t> expected = draw(*plain);
        for (const VendorCase& v : kVendors) {
            SCOPED_TRACE(std::string(v.vendor ? v.vendor : "(none)") + " / " + (v.renderer ? v.renderer : "(none)"));
            // A new wrapper for each row starts with no recorded sources, so the count of two
            // below covers this upload alone.
            host::GlApiWrapper wrapper(*context);
            wrapper.answerString(GL_VENDOR, v.vendor);
            wrapper.answerString(GL_RENDERER, v.renderer);
            // The strings go through glGetString rather than straight from the table, so the test
            // covers the route from GL to the translator. A null answer is passed on as null.
            const std::unique_ptr<GLSLProgram> program =
                upload(reinterpret_cast<const char*>(gl().glGetString(GL_VENDOR)),
                       reinterpret_cast<const char*>(gl().glGetString(GL_RENDERER)));
            ASSERT_TRUE(program);
            // One source per stage; the second is taken as the fragment shader. The size is
            // asserted first because the index that follows is not checked.
            ASSERT_EQ(wrapper.shaderSources().size(), 2u);
            const std::string& text = wrapper.shaderSources()[1];
            // Compares presence with expectation both ways, so a workaround that appears under the
            // wrong strings fails as well as one that is missing.
            for (auto [sign, held] : {std::pair{"bool dodiscard=false;", v.discardSign != nullptr},
                                      std::pair{"highp vec4 ht;", v.normalizeSign != nullptr}})
                EXPECT_EQ(text.find(sign) != std::string::npos, held) << sign << "\n" << text;
            EXPECT_EQ(text.find("highp vec4 t1;") != std::string::npos, v.highp) << text;
            expectSamePixels(draw(*program), expected, text);
        }
    }
}

// A sampler's filter, mip mode and wrap reach GL as texture parameters, which
// the test sets as a device would, so both programs of a pair sample under
// the same state. The textures have levels of their own colours, and the
// coordinates shrink them, so that the mip mode picks what is seen.
struct SamplerState {
    const char* name;
    // A GL enum for the filters, but for the mip modes a column index into the table in
    // minifying().
    GLint value;
};
const SamplerState kFilters[] = {{"nearest", GL_NEAREST}, {"linear", GL_LINEAR}};
// The numbers must stay 0, 1 and 2 in this order, as they pick the column there.
const SamplerState kMips[] = {{"mipnone", 0}, {"mipnearest", 1}, {"miplinear", 2}};
struct WrapState {
    const char* name;
    GLint s;
    GLint t;
};
// s is the u direction and t the v direction. The two mixed entries would show the axes being
// swapped.
const WrapState kWraps[] = {{"clamp", GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE},
                            {"repeat", GL_REPEAT, GL_REPEAT},
                            {"clamp_u_repeat_v", GL_CLAMP_TO_EDGE, GL_REPEAT},
                            {"repeat_u_clamp_v", GL_REPEAT, GL_CLAMP_TO_EDGE}};

// GL folds filter and mip mode into one minifying enum. The row comes from the filter and the
// column from the mode: GL_LINEAR with 1 gives GL_LINEAR_MIPMAP_NEAREST. Another filter value
// falls into the nearest row, and mip must be 0 to 2.
GLint minifying(GLint filter, GLint mip)
{
    static const GLint kForms[2][3] = {{GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST_MIPMAP_LINEAR},
                                       {GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR}};
    return kForms[filter == GL_LINEAR][mip];
}

// Level l of a side-wide square: texels that differ within the level and a
// colour shift that tells the level apart.
std::vector<uint8_t> levelTexels(int32_t side, int32_t level, int32_t face)
{
    std::vector<uint8_t> texels(size_t(side * side * 4));
    // The sum wraps to a byte. The first byte of level 0 on face 0 is 5, and that of level 1 is
    // 75.
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = uint8_t(i * 29 + level * 70 + face * 40 + 5);
    return texels;
}

// Uploads the full chain down to 1 x 1, seven levels for a side of 64 and five for 16. GL needs
// the whole chain before a mipmapped filter can sample the texture. The side should be a power of
// two.
void uploadLevels(const host::GlApi& g, GLenum target, int32_t side, int32_t face)
{
    // The texel vector is a temporary that lives until the call ends, which suffices because
    // glTexImage2D copies the data.
    for (int32_t level = 0; side >> level > 0; ++level)
        g.glTexImage2D(target, level, GL_RGBA, side >> level, side >> level, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                       levelTexels(side >> level, level, face).data());
}

TEST_F(GlslAgalSemanticsTest, SamplingFollowsEveryFilterMipAndWrap)
{
    const host::GlApi& g = gl();
    // These take the place of the fixture's textures on both units; TearDown still deletes the
    // fixture's own.
    GLuint textures[2] = {};
    g.glGenTextures(2, textures);
    g.glActiveTexture(GL_TEXTURE0);
    g.glBindTexture(GL_TEXTURE_2D, textures[0]);
    uploadLevels(g, GL_TEXTURE_2D, 64, 0);
    g.glActiveTexture(GL_TEXTURE1);
    g.glBindTexture(GL_TEXTURE_CUBE_MAP, textures[1]);
    for (GLenum face = 0; face < 6; ++face)
        uploadLevels(g, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 16, int32_t(face));
    // A cube takes no wrap code: it is always clamped.
    const WrapState cubeWrap[] = {kWraps[0]};
    for (const bool cube : {false, true}) {
        const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        // The spans let one loop run over either array: four wraps for 2D, one for the cube. With
        // two filters and three mip modes that makes 24 + 6 = 30 program pairs.
        for (const WrapState& wrap : cube ? std::span<const WrapState>(cubeWrap) : std::span<const WrapState>(kWraps))
            for (const SamplerState& filter : kFilters)
                for (const SamplerState& mip : kMips) {
                    const std::string fields = std::string(cube ? "cube," : "2d,") + filter.name + "," + mip.name +
                                               (cube ? "" : std::string(",") + wrap.name);
                    SCOPED_TRACE(fields);
                    // v0 - c3 makes part of the coordinates negative, and c1.x stretches u to
                    // about -0.75..0.75, so wrapping is exercised. That is some 96 texels of level
                    // 0 over 32 pixels, about 3 to a pixel, which puts the level of detail between
                    // 1 and 2.
                    const std::string fragment = "agal 1 fragment\nsub t1, v0, c3\nmul t1, t1, c1\ntex t0, t1, s" +
                                                 std::string(cube ? "1<" : "0<") + fields + ">\nmov o0, t0\n";
                    // Points into the fragment string, which lives for the rest of this iteration.
                    const SemanticsCase c{"sampling", kPlainVertex, fragment.c_str(), kPlainReferenceVertex,
                                          cube ? "gl_FragColor = textureCube(s1, ((v0 - fc3) * fc1).xyz);\n"
                                               : "gl_FragColor = texture2D(s0, ((v0 - fc3) * fc1).xy);\n"};
                    // glTexParameteri acts on the texture bound to the active unit, so the unit
                    // has to be chosen before the four parameters are set.
                    g.glActiveTexture(cube ? GL_TEXTURE1 : GL_TEXTURE0);
                    g.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minifying(filter.value, mip.value));
                    // Takes the plain filter, because GL has no magnifying filter with mipmaps.
                    g.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter.value);
                    g.glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap.s);
                    g.glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap.t);
                    g.glActiveTexture(GL_TEXTURE0);
                    std::string generatedLog;
                    std::string referenceLog;
                    const std::unique_ptr<GLSLProgram> mine = generated(c, generatedLog);
                    const std::unique_ptr<GLSLProgram> theirs = reference(c, referenceLog);
                    ASSERT_TRUE(mine) << generatedLog;
                    ASSERT_TRUE(theirs) << referenceLog;
                    expectSamePixels(draw(*mine), draw(*theirs), generatedLog);
                }
    }
    g.glDeleteTextures(2, textures);
}

} // namespace

} // namespace coreplayer
