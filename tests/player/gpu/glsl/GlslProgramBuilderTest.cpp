/*
 * Tests the GLSL writer by its text, by whether the result links, and by what the linked program
 * answers. The first fixture translates AGAL snippets and looks for expected statements; the pair
 * table is then compiled and linked in an ES 2 context for dialect 2 and in an ES 3 context for
 * dialects 2 and 3. The last fixture goes through buildProgram() and tests the GLSLProgram it
 * returns: its constant location table, location cache and uniform setters. Translating a stage
 * needs its usage summary first, and linking needs both stages in the same builder.
 */
#include <gtest/gtest.h>

#include "player/gpu/agal/AgalUsage.h"
#include "player/gpu/agal/AgalValidator.h"
#include "player/gpu/glsl/GlslProgramBuilder.h"
#include "tests/host/GlApiWrapper.h"
#include "tests/player/gpu/agal/AgalTestSupport.h"
#include "tests/player/gpu/glsl/GlslContextFixture.h"

#include <cstring>

namespace coreplayer {

namespace {

using agaltest::program;

struct StageText {
    bool ok = false;
    std::string text;
};

// Gives each test a builder of its own, bound to the fixture as its source of GL calls. Tests that
// compare several programs for one stage make further builders, so that the text they check comes
// from one program alone.
class GlslProgramBuilderTest : public GlslContextFixture {
protected:
    // Assembles, validates, summarizes and translates one stage, and returns the text even when
    // the translation fails, so that a failed check can print it. Null vendor and renderer stand
    // for a device without workarounds.
    StageText translate(ShaderSourceBase::Stage stage, const std::string& source, int32_t dialect = 2,
                        const char* vendor = nullptr, const char* renderer = nullptr, bool twoPlane = false)
    {
        const std::vector<uint8_t> bytes = program(source);
        // Validated first, so a mistake in a test's AGAL is reported with its source and is not
        // taken for a translator failure. It is an EXPECT because this function returns a value.
        EXPECT_TRUE(agal::validateAgalProgram(bytes.data(), bytes.size(), false, 5, nullptr, "")) << source;
        AgalUsageSummary summary;
        agal::summarizeAgalProgram(bytes.data(), bytes.size(), summary);
        StageText out;
        out.ok = builder->translateAgalForDevice(stage, bytes.data(), bytes.size(), summary, vendor, renderer,
                                                 twoPlane, dialect);
        out.text = builder->source(stage);
        return out;
    }
    std::string fragment(const std::string& source, int32_t dialect = 2, const char* vendor = nullptr,
                         const char* renderer = nullptr, bool twoPlane = false)
    {
        return translate(ShaderSourceBase::kFragment, source, dialect, vendor, renderer, twoPlane).text;
    }
    std::string vertex(const std::string& source, int32_t dialect = 2)
    {
        return translate(ShaderSourceBase::kVertex, source, dialect).text;
    }
    void SetUp() override
    {
        // Comes first, so that the context is current before the builder is made.
        GlslContextFixture::SetUp();
        builder = std::make_unique<GlslProgramBuilder>(*this);
    }

    std::unique_ptr<GlslProgramBuilder> builder;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(GlslProgramBuilderTest, IndirectConstantsAreOneArray)
{
    // c[a0.x+5] has an index known only when the shader runs, so the constants become one array.
    // The direct read of c3 must then go to element 3 of that array; a separate vc3 would be a
    // second copy that has to be kept in step.
    const std::string text = vertex("agal 1 vertex\nmov t0, c[a0.x+5]\nadd t0, t0, c3\nmov o0, t0\n");
    EXPECT_TRUE(contains(text, "uniform highp vec4 vcarrr[250];\n")) << text;
    EXPECT_TRUE(contains(text, "t0=vec4(vcarrr[int(a0.x)+5]);\n")) << text;
    EXPECT_TRUE(contains(text, "t0=vec4(t0 + vcarrr[3]);\n")) << text;
    EXPECT_FALSE(contains(text, "uniform highp vec4 vc3;")) << text;
    // Tells the user of the program how the constants are to be set: as one array, not by single
    // names.
    EXPECT_TRUE(builder->constantsAsArray());
    // yflip mirrors the picture vertically, and the z term turns a depth range of 0..w into GL's
    // -w..w: z = 0.25 with w = 1 gives -0.5.
    EXPECT_TRUE(contains(text, "gl_Position = vec4(outpos.x, yflip*outpos.y, outpos.z*2.0 - outpos.w, outpos.w);\n"));
}

TEST_F(GlslProgramBuilderTest, OnlyVersionOneKillsAreBlocksClosedAtTheEnd)
{
    const std::string two = "mov t0, v0\nkil t0.x\nkil t0.y\nmov o0, t0\n";
    const std::string v1 = fragment("agal 1 fragment\n" + two);
    // In version 1 a kill opens a block around the rest of the shader, with the test turned round,
    // so the discard sits in the else branch at the very end.
    EXPECT_TRUE(contains(v1, "if(float(t0.x)>=0.0) {\n")) << v1;
    // Two kills give two closing branches, one after the other, and the last brace closes main.
    EXPECT_TRUE(contains(v1, "} else { discard;}\n} else { discard;}\n}")) << v1;
    GlslProgramBuilder second(*this);
    AgalUsageSummary summary;
    const std::vector<uint8_t> v2 = program("agal 2 fragment\n" + two);
    agal::summarizeAgalProgram(v2.data(), v2.size(), summary);
    ASSERT_TRUE(second.translateAgalForDevice(ShaderSourceBase::kFragment, v2.data(), v2.size(), summary, nullptr,
                                              nullptr, false, 2));
    const std::string text = second.source(ShaderSourceBase::kFragment);
    // Version 2 tests for below zero and discards at once, with no block left open.
    EXPECT_TRUE(contains(text, "if(float(t0.x)<0.0) discard;\n")) << text;
    EXPECT_FALSE(contains(text, "} else { discard;}")) << text;
    // Version 0 writes discard statements too: it may hold conditionals,
    // whose braces a kill's block would pair with.
    GlslProgramBuilder third(*this);
    // Has one kill inside ife and one after eif. Written as a block, the inner kill would still be
    // open when eif writes its brace.
    const std::vector<uint8_t> v0 =
        program("agal 0 fragment\nife v0.x, v0.y\nkil v0.z\neif\nmov t0, v0\nkil t0.x\nmov o0, t0\n");
    agal::summarizeAgalProgram(v0.data(), v0.size(), summary);
    ASSERT_TRUE(third.translateAgalForDevice(ShaderSourceBase::kFragment, v0.data(), v0.size(), summary, nullptr,
                                             nullptr, false, 2));
    const std::string zero = third.source(ShaderSourceBase::kFragment);
    EXPECT_TRUE(contains(zero, "if(float(v0.z)<0.0) discard;\n")) << zero;
    EXPECT_FALSE(contains(zero, "} else { discard;}")) << zero;
}

TEST_F(GlslProgramBuilderTest, StatementsOfSamplesAndComparisons)
{
    // The bias counts in eighths of a level, so bias-4 must come out as -0.5. The write mask xyz
    // makes the statement a vec3.
    const std::string cube =
        fragment("agal 1 fragment\ntex t0.xyz, v0, s0<cube,linear,mipnone,clamp,bias-4>\nmov t0.w, v0\n"
                 "mov t1, v0\nmov t2, v0.wzyx\nsge t0.y, t1, t2\nmov o0, t0\n");
    EXPECT_TRUE(contains(cube, "t0.xyz=vec3(textureCube(s0,vec3(v0),float(-0.5)).xyz);\n")) << cube;
    EXPECT_TRUE(contains(cube, "uniform samplerCube s0;\n")) << cube;
    // The comparison takes the component that the destination names, so t0.y compares t1.y with
    // t2.y, and the bool becomes a float.
    EXPECT_TRUE(contains(cube, "t0.y=float(t1.y>=t2.y);\n")) << cube;
    EXPECT_TRUE(contains(cube, "gl_FragColor=vec4(t0);\n")) << cube;
    // Without a workaround temporaries are mediump, the counterpart to the highp that some
    // renderers get.
    EXPECT_TRUE(contains(cube, "mediump vec4 t0;\n")) << cube;
}

TEST_F(GlslProgramBuilderTest, DriverWorkarounds)
{
    const std::string kill = "agal 2 fragment\nkil v0.x\nnrm t0.xyz, v0\nmov t0.w, v0\nmov o0, t0\n";
    // Dialect 3 has a named output, so the colour ends in FragColor where dialect 2 writes
    // gl_FragColor. Under this renderer it first goes to outColor, which is copied at the end.
    const std::string tegra = fragment(kill, 3, "NVIDIA Corporation", "NVIDIA Tegra");
    EXPECT_TRUE(contains(tegra, "highp vec4 outColor = vec4(1.0, 1.0, 1.0, 1.0);\n")) << tegra;
    EXPECT_TRUE(contains(tegra, "outColor=vec4(t0);\n")) << tegra;
    // The discard statements leave the colour where only the copy reads it.
    EXPECT_TRUE(contains(tegra, "FragColor=outColor;\n")) << tegra;
    GlslProgramBuilder adreno(*this);
    const std::vector<uint8_t> bytes = program(kill);
    AgalUsageSummary summary;
    agal::summarizeAgalProgram(bytes.data(), bytes.size(), summary);
    ASSERT_TRUE(adreno.translateAgalForDevice(ShaderSourceBase::kFragment, bytes.data(), bytes.size(), summary,
                                              "Qualcomm", "Adreno (TM) 320", false, 2));
    const std::string text = adreno.source(ShaderSourceBase::kFragment);
    // The Adreno form copies the operand of normalize into a highp temporary inside the call
    // itself, so the normalizing is done on the highp value.
    EXPECT_TRUE(contains(text, "highp vec4 ht;\n")) << text;
    EXPECT_TRUE(contains(text, "t0.xyz=vec3(normalize((ht.xyz=v0.xyz)));\n")) << text;
}

// Compiles and links the pair on Mesa; the info log when it fails.
std::string linkOutcome(const host::GlApi& gl, GlslProgramBuilder& builder, GLuint* programName = nullptr)
{
    // Goes through the source builder straight to the link. A string comes back instead of a bool
    // so that EXPECT_EQ prints the shader text and log on failure; programName is written only on
    // success.
    std::unique_ptr<GLSLProgram> linked = builder.sourceBuilder().linkProgram();
    if (!linked) {
        std::string log;
        // A failed link leaves just a null pointer here, so the stages are compiled again one by
        // one to collect their logs next to their sources.
        for (ShaderSourceBase::Stage stage : {ShaderSourceBase::kVertex, ShaderSourceBase::kFragment}) {
            const GLuint shader = gl.glCreateShader(stage == ShaderSourceBase::kVertex ? GL_VERTEX_SHADER
                                                                                       : GL_FRAGMENT_SHADER);
            const std::string text = builder.source(stage);
            const GLchar* texts[] = {text.c_str()};
            gl.glShaderSource(shader, 1, texts, nullptr);
            gl.glCompileShader(shader);
            // Zeroed, so an empty log prints as nothing. A longer log is cut to 2047 characters.
            char buffer[2048] = {};
            gl.glGetShaderInfoLog(shader, sizeof(buffer), nullptr, buffer);
            log += text + "\n--- " + buffer + "\n";
            gl.glDeleteShader(shader);
        }
        return log;
    }
    if (programName)
        *programName = linked->programName();
    return "ok";
}

struct PairCase {
    // Printed on failure, and also compared with "outputs" to leave that pair out of dialect 2.
    // Renaming that entry means changing both loops.
    const char* what;
    const char* vertex;
    const char* fragment;
};

// These need to compile and link, not to draw anything sensible, so each pair packs in many
// opcodes. Both the ES 2 and the ES 3 test run the table. A varying read by the fragment program
// must be written by its vertex program.
const PairCase kPairs[] = {
    {"arithmetic", "agal 1 vertex\nm44 o0, a0, c0\nmov v0, a1\n",
     "agal 1 fragment\nadd t0, v0, c0\nsub t1, t0, v0\nmul t1, t1, t0\ndiv t2, t1, v0\nrcp t3, v0\nmin t3, t3, t2\n"
     "max t3, t3, t0\nfrc t2, t3\nsqt t2, t2\nrsq t1, t2\npow t1, t1, t0\nlog t2, t1\nexp t2, t2\nsin t0, t2\n"
     "cos t1, t0\nabs t1, t1\nneg t1, t1\nsat t1, t1\nmov o0, t1\n"},
    {"products", "agal 1 vertex\nm34 t0.xyz, a0, c0\nm33 t1.xyz, a0, c4\nmov t0.w, a0.w\nmov o0, t0\nmov v0, t1.xyzz\n",
     "agal 1 fragment\ndp3 t0, v0, c1\ndp4 t1, v0, c2\ncrs t2.xyz, v0, c3\nnrm t3.xyz, v0\nmov t3.w, t0.x\n"
     "add t3, t3, t1\nadd t3.xyz, t3.xyz, t2.xyz\nmov o0, t3\n"},
    {"comparisons and kil", "agal 1 vertex\nmov o0, a0\nmov v0, a1\n",
     "agal 1 fragment\nsge t0, v0, c0\nslt t1, v0, c0\nseq t2, v0, c1\nsne t2.x, v0, c1\nkil v0.x\nadd t0, t0, t1\n"
     "mov o0, t0\n"},
    {"samplers", "agal 1 vertex\nmov o0, c[a0.x+1]\nmov v0, a1\n",
     "agal 1 fragment\ntex t0, v0, s0<2d,linear,miplinear,repeat,bias8>\ntex t1, v0, s1<cube,nearest,mipnone,clamp>\n"
     "tex t2, v0, s2<2d,anisotropic4x,mipnearest,clamp_u_repeat_v>\nadd t0, t0, t1\nadd t0, t0, t2\nmov o0, t0\n"},
    {"version 2", "agal 2 vertex\nmov o0, a0\nmov v0, a1\n",
     "agal 2 fragment\nife v0.x, c0.x\nmov t0, v0\nels\nmov t0, c0\neif\nddx t1, v0\nddy t2, v0\nadd t0, t0, t1\n"
     "add t0, t0, t2\nkil t0.w\nmov d0.x, t0.z\nmov o0, t0\n"},
    {"version 0 kill", "agal 0 vertex\nmov o0, a0\nmov v0, a1\n", "agal 0 fragment\nkil v0.y\nmov o0, v0\n"},
    {"outputs", "agal 2 vertex\nmov o0, a0\nmov v0, a1\n",
     "agal 2 fragment\nmov o0, v0\nmov o1, c0\nmov o2, v0.zyxw\n"},
};

TEST_F(GlslProgramBuilderTest, PairsCompileAndLinkInDialectTwo)
{
    for (const PairCase& pair : kPairs) {
        if (std::string(pair.what) == "outputs")
            continue; // GL_EXT_draw_buffers is not offered by every ES 2 context
        GlslProgramBuilder b(*this);
        for (auto [stage, text] : {std::pair{ShaderSourceBase::kVertex, pair.vertex},
                                   std::pair{ShaderSourceBase::kFragment, pair.fragment}}) {
            const std::vector<uint8_t> bytes = program(text);
            AgalUsageSummary summary;
            agal::summarizeAgalProgram(bytes.data(), bytes.size(), summary);
            // Both stages go into the same builder with the same dialect, since the two are linked
            // together. The assertion stops the test before a half-filled builder is linked.
            ASSERT_TRUE(b.translateAgalForDevice(stage, bytes.data(), bytes.size(), summary, nullptr, nullptr, false, 2));
        }
        EXPECT_EQ(linkOutcome(context->gl(), b), "ok") << pair.what;
    }
}

TEST_F(GlslProgramBuilderTest, SamplerUnitsAndAttributeLocations)
{
    // Reads a0 and a3 with a gap between them. They are expected at locations 0 and 1, so a
    // location counts the attributes in use and is not the register number.
    const std::vector<uint8_t> vbytes = program("agal 1 vertex\nadd t0, a0, a3\nmov o0, t0\nmov v0, a3\n");
    const std::vector<uint8_t> fbytes = program(
        "agal 1 fragment\ntex t0, v0, s0<2d,linear,mipnone,clamp,mode2>\ntex t1, v0, s2<2d,linear,mipnone,clamp>\n"
        "add t0, t0, t1\nmov o0, t0\n");
    AgalUsageSummary vs;
    AgalUsageSummary fs;
    agal::summarizeAgalProgram(vbytes.data(), vbytes.size(), vs);
    agal::summarizeAgalProgram(fbytes.data(), fbytes.size(), fs);
    // twoPlane is true for both stages. The fragment program marks s0 alone with mode2, so w0 is
    // expected as its second plane and s2 gets none.
    ASSERT_TRUE(builder->translateAgalForDevice(ShaderSourceBase::kVertex, vbytes.data(), vbytes.size(), vs,
                                                nullptr, nullptr, true, 2));
    ASSERT_TRUE(builder->translateAgalForDevice(ShaderSourceBase::kFragment, fbytes.data(), fbytes.size(), fs,
                                                nullptr, nullptr, true, 2));
    const std::string text = builder->source(ShaderSourceBase::kFragment);
    EXPECT_TRUE(contains(text, "uniform sampler2D s0;\nuniform sampler2D w0;\nuniform sampler2D s2;\n")) << text;
    // Queried by name below; linkOutcome fills it when the pair links.
    GLuint name = 0;
    ASSERT_EQ(linkOutcome(context->gl(), *builder, &name), "ok");
    const host::GlApi& gl = context->gl();
    EXPECT_EQ(gl.glGetAttribLocation(name, "a0"), 0);
    EXPECT_EQ(gl.glGetAttribLocation(name, "a3"), 1);
    // The query converts the sampler's unit to a float.
    GLfloat unit = -1;
    gl.glGetUniformfv(name, gl.glGetUniformLocation(name, "w0"), &unit);
    // s0 and its second plane w0 take units 0 and 1.
    EXPECT_EQ(unit, 1);
    gl.glGetUniformfv(name, gl.glGetUniformLocation(name, "s2"), &unit);
    // One higher than its register number: s2 moves up by one because s0 takes a second unit. Code
    // that binds textures has to count in the same way.
    EXPECT_EQ(unit, 3);
}

// Not derived from GlslContextFixture, whose SetUp makes an ES 2 context; otherwise it follows the
// same steps with an ES 3 one.
class GlslProgramBuilderEs3Test : public ::testing::Test, public GlTableSource {
public:
    const host::GlApi& gl() override { return context->gl(); }

protected:
    void SetUp() override
    {
        host::GraphicsError error;
        context = host::EaglContext::create(host::EaglContext::Api::kGles3, &error);
        // Skips before setCurrent, which would otherwise be handed a null context. Dialect 3 is
        // thus linked only where ES 3 is available.
        if (!context)
            GTEST_SKIP() << "EGL cannot make an OpenGL ES 3 context";
        ASSERT_TRUE(host::EaglContext::setCurrent(context.get(), &error));
    }
    void TearDown() override
    {
        host::GraphicsError error;
        host::EaglContext::setCurrent(nullptr, &error);
    }

    std::shared_ptr<host::EaglContext> context;
};

TEST_F(GlslProgramBuilderEs3Test, PairsCompileAndLinkInBothDialects)
{
    for (int32_t dialect : {2, 3}) {
        for (const PairCase& pair : kPairs) {
            // Several outputs are part of dialect 3, but in dialect 2 they depend on an extension,
            // which an ES 3 context need not offer for old shaders either.
            if (dialect == 2 && std::string(pair.what) == "outputs")
                continue;
            GlslProgramBuilder b(*this);
            for (auto [stage, text] : {std::pair{ShaderSourceBase::kVertex, pair.vertex},
                                       std::pair{ShaderSourceBase::kFragment, pair.fragment}}) {
                const std::vector<uint8_t> bytes = program(text);
                AgalUsageSummary summary;
                agal::summarizeAgalProgram(bytes.data(), bytes.size(), summary);
                ASSERT_TRUE(
                    b.translateAgalForDevice(stage, bytes.data(), bytes.size(), summary, nullptr, nullptr, false, dialect));
            }
            EXPECT_EQ(linkOutcome(context->gl(), b), "ok") << pair.what << " in dialect " << dialect;
        }
    }
}

} // namespace

} // namespace coreplayer

namespace coreplayer {

namespace {

class GlslProgramBuildTest : public GlslContextFixture {
protected:
    // Translates both stages and finishes with buildProgram(), where linkOutcome() above calls the
    // source builder's linkProgram(). A failed translation is recorded and the build is still
    // tried, so callers assert on the result.
    std::unique_ptr<GLSLProgram> build(GlslProgramBuilder& b, const std::string& vertexText,
                                       const std::string& fragmentText)
    {
        for (auto [stage, text] : {std::pair{ShaderSourceBase::kVertex, vertexText},
                                   std::pair{ShaderSourceBase::kFragment, fragmentText}}) {
            const std::vector<uint8_t> bytes = agaltest::program(text);
            AgalUsageSummary summary;
            agal::summarizeAgalProgram(bytes.data(), bytes.size(), summary);
            EXPECT_TRUE(b.translateAgalForDevice(stage, bytes.data(), bytes.size(), summary, nullptr, nullptr, false, 2));
        }
        return b.buildProgram();
    }
};

// The table is a flat array with fixed places. Entry 1 holds the highest fragment constant in use
// and entry 2 + n the location of fragment constant n; entry 202 and entries 203 + n do the same
// for the vertex constants. A location of -1 means the constant is not used. Code that sets
// constants by index depends on these offsets.
TEST_F(GlslProgramBuildTest, TheConstantLocationTableIsFilledAtLink)
{
    GlslProgramBuilder b(*this);
    const std::unique_ptr<GLSLProgram> linked =
        build(b, "agal 1 vertex\nadd t0, a0, c2\nadd t0, t0, c7\nmov o0, t0\nmov v0, a0\n",
              "agal 1 fragment\nadd t0, v0, c3\nmov o0, t0\n");
    ASSERT_TRUE(linked);
    const int32_t* table = linked->constantLocations();
    ASSERT_NE(table, nullptr);
    // No indirect access in this pair, so there is no array location.
    EXPECT_EQ(table[0], -1);
    EXPECT_EQ(table[1], 3);
    // c3 is used and has a location, while c0, checked next, does not.
    EXPECT_GE(table[2 + 3], 0);
    EXPECT_EQ(table[2 + 0], -1);
    // c7 is the highest vertex constant; c2 and c7 have locations and c3 between them has none.
    EXPECT_EQ(table[202], 7);
    EXPECT_GE(table[203 + 2], 0);
    EXPECT_GE(table[203 + 7], 0);
    EXPECT_EQ(table[203 + 3], -1);
    // 453 is 203 + 250, the first entry after those of the 250 vertex constants.
    EXPECT_GE(table[453], 0);

    GlslProgramBuilder indirect(*this);
    const std::unique_ptr<GLSLProgram> array =
        build(indirect, "agal 1 vertex\nmov t0, c[a0.x+4]\nmov o0, t0\nmov v0, a0\n",
              "agal 1 fragment\nmov o0, v0\n");
    ASSERT_TRUE(array);
    // With indirect access entry 0 holds the array's location, and the highest vertex constant
    // becomes 249, the last of 250 elements, since the index can reach any of them. The fragment
    // program uses no constant, hence -1 in entry 1.
    EXPECT_GE(array->constantLocations()[0], 0);
    EXPECT_EQ(array->constantLocations()[202], 249);
    EXPECT_EQ(array->constantLocations()[1], -1);
}

TEST_F(GlslProgramBuildTest, TheNameCacheIsKeyedByAddress)
{
    GlslProgramBuilder b(*this);
    std::unique_ptr<GLSLProgram> linked =
        build(b, "agal 1 vertex\nadd t0, a0, c2\nmov o0, t0\nmov v0, a0\n", "agal 1 fragment\nmov o0, v0\n");
    ASSERT_TRUE(linked);
    linked->setLocationCacheEnabled(true);
    // Arrays rather than literals: a compiler may store equal literals at one address, and the two
    // names have to have different ones.
    char first[] = "vc2";
    const int32_t location = linked->cachedLocation(first);
    ASSERT_GE(location, 0);
    // The cache answers by address: the same text elsewhere asks GL, and
    // the cached address keeps its answer even when its text changes.
    char second[] = "vc2";
    EXPECT_EQ(linked->cachedLocation(second), location);
    // Changes the text in place, at the same address and length. The answer for vc2 still comes
    // back, so a name given to the cache must keep its address and its text while the cache is on.
    std::strcpy(first, "zzz");
    EXPECT_EQ(linked->cachedLocation(first), location);
    EXPECT_EQ(linked->cachedLocation("yflip") >= 0, true);
    linked->setLocationCacheEnabled(false);
    // With the cache off the present text is looked up, and no uniform is called "zzz".
    EXPECT_EQ(linked->cachedLocation(first), -1);
}

// One uniform of each type a setter is for, all of them used.
std::unique_ptr<GLSLProgram> everyUniformType(GlTableSource& tables)
{
    // The sum in the fragment body uses all seven uniforms. A linker may drop an unused one, and
    // hasUniform() and the setters would then not find it.
    GLSLSourceBuilder source(tables);
    source.addBody(ShaderSourceBase::kVertex, "gl_Position = vec4(0.0);\n");
    source.addDeclarations(ShaderSourceBase::kFragment,
                           "precision mediump float;\nuniform highp float f1;\nuniform highp vec2 f2;\n"
                           "uniform highp vec3 f3;\nuniform highp vec4 f4;\nuniform highp mat3 m3;\n"
                           "uniform highp mat4 m4;\nuniform sampler2D s;\n");
    source.addBody(ShaderSourceBase::kFragment,
                   "gl_FragColor = vec4(f1) + vec4(f2, 0.0, 0.0) + vec4(m3 * f3, 0.0) + m4 * f4 + "
                   "texture2D(s, f2);\n");
    return source.linkProgram();
}

TEST_F(GlslProgramBuildTest, TypedSettersReachTheirUniformAndSkipMissingNames)
{
    // The first value doubles as the sampler unit.
    static const float kValues[16] = {3, 1.5f, 2.5f, -1, 0.25f, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // One row per setter. "uniform" is the target's name, "entry" the GL function whose calls are
    // counted, and "floats" how many values are read back. The lambdas capture nothing, since
    // kValues is static, so they convert to plain function pointers.
    struct Setter {
        const char* uniform;
        const char* entry;
        int32_t floats;
        bool (*set)(GLSLProgram&, const char*);
    };
    const Setter kSetters[] = {
        {"f1", "glUniform1fv", 1, [](GLSLProgram& p, const char* n) { return p.setUniform1fv(n, kValues, 1); }},
        {"f2", "glUniform2fv", 2, [](GLSLProgram& p, const char* n) { return p.setUniform2fv(n, kValues, 1); }},
        {"f3", "glUniform3fv", 3, [](GLSLProgram& p, const char* n) { return p.setUniform3fv(n, kValues, 1); }},
        {"f4", "glUniform4fv", 4, [](GLSLProgram& p, const char* n) { return p.setUniform4fv(n, kValues, 1); }},
        {"m3", "glUniformMatrix3fv", 9,
         [](GLSLProgram& p, const char* n) { return p.setUniformMatrix3fv(n, kValues, 1); }},
        {"m4", "glUniformMatrix4fv", 16,
         [](GLSLProgram& p, const char* n) { return p.setUniformMatrix4fv(n, kValues, 1); }},
        {"f1", "glUniform1f", 1, [](GLSLProgram& p, const char* n) { return p.setUniform1f(n, kValues[0]); }},
        {"f2", "glUniform2f", 2,
         [](GLSLProgram& p, const char* n) { return p.setUniform2f(n, kValues[0], kValues[1]); }},
        {"f3", "glUniform3f", 3,
         [](GLSLProgram& p, const char* n) { return p.setUniform3f(n, kValues[0], kValues[1], kValues[2]); }},
        {"s", "glUniform1i", 1, [](GLSLProgram& p, const char* n) { return p.setUniform1i(n, 3); }},
    };
    const std::unique_ptr<GLSLProgram> program = everyUniformType(*this);
    ASSERT_TRUE(program);
    // Made after the program, so it is in place for the setter calls counted below.
    host::GlApiWrapper wrapper(*context);
    const host::GlApi& g = gl();
    // Runs all the setters with and without the location cache, as the two ways of finding a
    // location should give the same results.
    for (const bool cached : {true, false}) {
        program->setLocationCacheEnabled(cached);
        // The glUniform calls write to the current program, so it has to be in use before the
        // first setter.
        program->use();
        for (const Setter& setter : kSetters) {
            SCOPED_TRACE(std::string(setter.entry) + (cached ? " cached" : " uncached"));
            float zeros[16] = {};
            g.glUniformMatrix4fv(g.glGetUniformLocation(program->programName(), "m4"), 1, GL_FALSE, zeros);
            EXPECT_TRUE(program->hasUniform(setter.uniform));
            EXPECT_TRUE(setter.set(*program, setter.uniform));
            float read[16] = {};
            // Reads back from GL itself, whatever the setter reported. glGetUniformfv writes as
            // many floats as the uniform has, at most the 16 of the mat4, and gives the sampler's
            // unit as 3.0.
            g.glGetUniformfv(program->programName(), g.glGetUniformLocation(program->programName(), setter.uniform),
                             read);
            EXPECT_EQ(std::vector<float>(read, read + setter.floats),
                      std::vector<float>(kValues, kValues + setter.floats));
            EXPECT_EQ(g.glGetError(), GLenum(GL_NO_ERROR));
            // Clears the count left by the successful call, so that the zero below stands for the
            // missing name alone. GL would ignore location -1, but the setter is expected to
            // return false without making the call.
            wrapper.resetCalls();
            EXPECT_FALSE(setter.set(*program, "missing"));
            EXPECT_EQ(wrapper.calls(setter.entry), 0);
        }
    }
    EXPECT_FALSE(program->hasUniform("missing"));
    program->unuse();
    GLint current = -1;
    g.glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    // A current program of 0 means none is in use.
    EXPECT_EQ(current, 0);
}

TEST_F(GlslProgramBuildTest, NameValueListsKeepWhatIsAddedToThem)
{
    GlslProgramBuilder b(*this);
    // Seven characters over the limit: names are kept to 63, so the 70 given here are cut and not
    // refused.
    const std::string longName(70, 'n');
    b.addNameValue(0, 5, "first");
    b.addNameValue(1, 7, longName.c_str());
    b.addNameValue(0, 6, "second");
    // Lists 0 and 1 are the ones in use. An index past them or below zero must leave both as they
    // were, which the sizes checked below show.
    b.addNameValue(2, 9, "elsewhere");
    b.addNameValue(-1, 9, "elsewhere");
    ASSERT_EQ(b.nameValues(0).size(), 2u);
    EXPECT_EQ(b.nameValues(0)[0].value, 5u);
    // Entries keep the order in which they were added within their list.
    EXPECT_EQ(b.nameValues(0)[1].name, "second");
    ASSERT_EQ(b.nameValues(1).size(), 1u);
    EXPECT_EQ(b.nameValues(1)[0].value, 7u);
    EXPECT_EQ(b.nameValues(1)[0].name, longName.substr(0, 63));
}

TEST_F(GlslProgramBuildTest, StagesThatDoNotCompileGiveTheirLog)
{
    GlslProgramBuilder b(*this);
    // Broken text goes straight into the source builder, so the failure comes from the GLSL
    // compiler and not from the AGAL translation.
    b.sourceBuilder().addBody(ShaderSourceBase::kVertex, "this is not glsl;\n");
    b.sourceBuilder().addBody(ShaderSourceBase::kFragment, "nor is this;\n");
    EXPECT_FALSE(b.buildProgram());
    // The text outlives the failed build and can be fetched from the builder afterwards, which the
    // error report below relies on.
    EXPECT_FALSE(b.errorText().empty());
    agaltest::ThrowingAgalSink sink;
    agal::AgalErrorReport report;
    agal::initAgalErrorReport(report, &sink, false);
    const std::string outcome =
        agaltest::outcomeOf([&] { return agal::reportAgalValueError(&report, 3614, b.errorText().c_str()); });
    // The compiler's log has to arrive unchanged as the value of error 3614, so the expected
    // string is put together from the same errorText().
    EXPECT_EQ(outcome, "3614 [" + b.errorText() + "]");
}

} // namespace

} // namespace coreplayer
