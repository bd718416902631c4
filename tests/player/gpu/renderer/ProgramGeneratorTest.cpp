// Program sources for keys, against sources assembled by hand from the
// generator's pieces, with and without framebuffer fetch.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "host/eagl/EaglContext.h"
#include "player/gpu/GLPlatform.h"
#include "player/gpu/renderer/ProgramGenerator.h"
#include "tests/host/GlApiWrapper.h"
#include "tests/player/core/PlayerFixture.h"
#include "tests/player/gpu/DescribingPlayer.h"
#include "tests/player/gpu/renderer/RecordingShaderSource.h"

namespace coreplayer {
namespace {

using Stage = ShaderSourceBase::Stage;

// Assembles shader sources for program keys into a recording builder and compares the text with
// strings written out here. The first group of tests runs the generator on options given directly,
// and needs no GL. The last one derives the options from a platform set up over a real OpenGL ES 2
// context, whose extension string is altered so that framebuffer fetch can be switched on whatever
// the driver offers. Comparisons are mostly of whole strings, so a change in whitespace or
// statement order in the generator shows up here as well.
const std::string kModelDeclarations = "uniform vec4 u_viewTransform;\nuniform vec4 u_modelTransform;\n"
                                       "uniform vec4 u_modelOffset;\nuniform float u_screenDepth;\n"
                                       "attribute vec2 a_position;\n";
// The swizzles spell out a 2x2 product: x becomes x*T.x + y*T.z and y becomes y*T.w + x*T.y, where
// T is u_modelTransform. The offset is added afterwards.
const std::string kModelBody = "vec4 world_pos;\nvec4 object_pos;\nobject_pos = vec4(vec3(a_position, 0.0), 1.0);\n"
                               "world_pos = vec4(vec3(object_pos.xy*u_modelTransform.xw + "
                               "object_pos.yx*u_modelTransform.zy, 0)+u_modelOffset.xyz,1.0);\n";
// The view transform holds a scale in xy and an offset in zw. Depth comes from a uniform and w is
// 1, so no perspective division changes the result.
const std::string kPosition =
    "gl_Position = vec4(vec3(u_viewTransform.xy * world_pos.xy + u_viewTransform.zw,u_screenDepth),1.0);\n";

// EXPECT is used because a function that returns a value cannot contain a fatal ASSERT. After a
// failed assemble the caller still gets whatever was recorded.
RecordedSources sourcesOf(const ProgramKey& key, ProgramGenerator::Options options = {})
{
    RecordingShaderSource sources;
    EXPECT_TRUE(ProgramGenerator(options).assemble(key, sources));
    return sources.recorded;
}

TEST(ProgramGeneratorTest, ASolidFillTakesItsColourAsItIs)
{
    const RecordedSources s = sourcesOf(ProgramKey::fill(ProgramKey::kSolid, 0, 1, ProgramKey::kFill));
    EXPECT_EQ(s.declarations[Stage::kVertex], kModelDeclarations);
    EXPECT_EQ(s.bodies[Stage::kVertex], kModelBody + kPosition);
    EXPECT_EQ(s.declarations[Stage::kFragment], "precision mediump float;\nuniform vec4 u_solidColor;\n");
    EXPECT_EQ(s.bodies[Stage::kFragment], "vec4 cur_color;\ncur_color = u_solidColor;\ngl_FragColor = cur_color;\n");
    EXPECT_EQ(s.attributes, (std::map<int32_t, std::string>{{0, "a_position"}}));
    EXPECT_TRUE(s.samplers.empty());
}

TEST(ProgramGeneratorTest, ARepeatedSwappedBitmapUnpremultipliesOnlyWhereAlphaIsNotZero)
{
    const RecordedSources s = sourcesOf(ProgramKey::fill(
        ProgramKey::kBitmap, ProgramKey::kRepeat | ProgramKey::kSwapRedBlue | ProgramKey::kColourTransform, 3,
        ProgramKey::kFill));
    EXPECT_EQ(s.declarations[Stage::kVertex],
              kModelDeclarations + "uniform mat4 u_textureMatrix;\nvarying vec2 v_texCoord;\n");
    // The texture coordinate comes from object_pos, the position before the model transform, so
    // the bitmap moves with the shape.
    EXPECT_EQ(s.bodies[Stage::kVertex], kModelBody + "v_texCoord = (u_textureMatrix * object_pos).xy;\n" + kPosition);
    EXPECT_EQ(s.declarations[Stage::kFragment], "precision mediump float;\nvarying vec2 v_texCoord;\n"
                                                "uniform sampler2D u_texture;\nuniform vec4 u_ct_scale;\n"
                                                "uniform vec4 u_ct_bias;\n");
    // The order matters. Wrapping comes first (1.25 becomes 0.25), then the red and blue swap, so
    // that the transform sees channels in their final places. Colours are divided by alpha before
    // scale and bias, and multiplied by it again afterwards. A texel with alpha 0 skips the
    // division, which would otherwise divide by zero, and the final multiplication leaves its rgb
    // at 0.
    EXPECT_EQ(s.bodies[Stage::kFragment],
              "vec4 cur_color;\nvec2 tmptexCoord = fract(v_texCoord);\ncur_color = texture2D(u_texture, tmptexCoord);\n"
              "cur_color = cur_color.zyxw;\n"
              "if ( cur_color.a!=0.0 ) {\n  cur_color.rgb *= 1.0/cur_color.a;\n"
              "  cur_color = clamp( ((cur_color * u_ct_scale) + u_ct_bias), 0.0, 1.0 );\n}\n"
              "cur_color.rgb *= cur_color.a;\ngl_FragColor = cur_color;\n");
    EXPECT_EQ(s.samplers, (std::map<int32_t, std::string>{{0, "u_texture"}}));
}

TEST(ProgramGeneratorTest, AMiteredFocalGradientStrokeExtrudesInTheVertexStage)
{
    const RecordedSources s =
        sourcesOf(ProgramKey::fill(ProgramKey::kGradient, 0, 1, ProgramKey::kMiterJoins, ProgramKey::kFocal));
    EXPECT_EQ(s.declarations[Stage::kVertex],
              kModelDeclarations +
                  "uniform vec4 u_normalMatrix;\nuniform float u_halfStrokeWidth;\nattribute vec2 a_normal;\n"
                  "uniform float u_miterLimit;\nattribute vec2 a_angle;\nattribute float a_miterid;\n"
                  "uniform mat4 u_textureMatrix;\nvarying vec2 v_texCoord;\n");
    // The vertex is pushed out along its normal by half the stroke width, then along the tangent
    // by the miter. The small constant keeps inversesqrt away from zero, so a zero normal moves
    // nothing. The miter ratio is clamped to the limit on both sides: angles 3 and 1 with a limit
    // of 2 give 2. An a_miterid of 0 cancels the tangent step. Unlike the bitmap fill above, the
    // texture coordinate is taken from world_pos, after both steps.
    EXPECT_EQ(s.bodies[Stage::kVertex],
              kModelBody +
                  "vec2 world_norm = vec2(dot(u_normalMatrix.xy,a_normal), dot(u_normalMatrix.zw,a_normal));\n"
                  "float len = dot(world_norm,world_norm);\nlen = inversesqrt(len+(0.000062));\n"
                  "len *= u_halfStrokeWidth;\nworld_norm *= len;\nworld_pos += vec4(vec3(world_norm,0.0),0.0);\n"
                  "float miterscale = a_miterid * clamp(a_angle.x/a_angle.y, -u_miterLimit, u_miterLimit);\n"
                  "vec2 model_tang = vec2(a_normal.y, -a_normal.x);\n"
                  "vec2 world_tang = model_tang.xy * u_modelTransform.xw\n"
                  "                + model_tang.yx * u_modelTransform.zy;\n"
                  "len = dot(world_tang,world_tang);\nfloat invlen = inversesqrt(len+(0.000062));\n"
                  "world_tang *= (invlen * u_halfStrokeWidth * miterscale);\n"
                  "world_pos += vec4(world_tang,0.0,0.0);\n"
                  "v_texCoord = (u_textureMatrix * world_pos).xy;\n" +
                  kPosition);
    // Attribute slots belong to the attribute and are not packed: with slots 2 and 3 unused here,
    // the angle still sits at 4 and the miter id at 5.
    EXPECT_EQ(s.attributes,
              (std::map<int32_t, std::string>{{0, "a_position"}, {1, "a_normal"}, {4, "a_angle"}, {5, "a_miterid"}}));
    EXPECT_EQ(s.declarations[Stage::kFragment], "precision mediump float;\nvarying vec2 v_texCoord;\n"
                                                "uniform sampler2D u_texture;\n"
                                                "uniform float u_focal;\nuniform float u_focalDenom;\n");
    // The colour is read from the row at y = 0 of the texture, at a position computed per pixel.
    // With a focal value of 0 and a denominator of 1 the formula reduces to the distance from the
    // origin: (0.6, 0.8) gives 1.
    EXPECT_EQ(s.bodies[Stage::kFragment],
              "vec4 cur_color;\nfloat x = (v_texCoord.x - u_focal);\n"
              "x = ((x*u_focal) + sqrt( x*x + (v_texCoord.y*v_texCoord.y)*u_focalDenom)) / u_focalDenom;\n"
              "cur_color = texture2D(u_texture, vec2(x, 0.0));\ngl_FragColor = cur_color;\n");
}

TEST(ProgramGeneratorTest, AnOffsetRectangleWithAnAlphaTransformInvertsThroughTheBlendFunction)
{
    const RecordedSources s = sourcesOf(ProgramKey::textureRect(
        ProgramKey::kOffsetVariant, ProgramKey::kColourTransform | ProgramKey::kAlphaOnlyTransform, 10));
    EXPECT_EQ(s.declarations[Stage::kVertex],
              "precision mediump float;\nattribute vec4 a_position;\nuniform vec4 u_viewTransform;\n"
              "uniform vec4 u_modelTransform;\nuniform vec4 u_modelOffset;\nuniform mat4 u_textureMatrix;\n"
              "varying vec2 v_texCoord;\nuniform float u_screenDepth;\n");
    // One vec4 attribute carries two things: zw is the corner that gets transformed and textured,
    // and xy is the offset added after the transform, in the place where u_modelOffset stands in
    // the fill shaders.
    EXPECT_EQ(s.bodies[Stage::kVertex],
              "vec4 object_pos = vec4(vec3(a_position.zw,0.0),1.0);\n"
              "v_texCoord = (u_textureMatrix * object_pos).xy;\n"
              "vec4 world_pos = vec4(vec3(object_pos.xy*u_modelTransform.xw + object_pos.yx*u_modelTransform.zy, 0) "
              "+ vec3(a_position.xy, 0.0),1.0);\n"
              "gl_Position = vec4(vec3(u_viewTransform.xy*world_pos.xy+u_viewTransform.zw,u_screenDepth),1.0);\n");
    EXPECT_EQ(s.declarations[Stage::kFragment], "precision mediump float;\nvarying vec2 v_texCoord;\n"
                                                "uniform sampler2D u_texture;\nuniform float u_alpha_scale;\n");
    // The scale comes before alpha is copied into rgb, so all four channels carry the scaled
    // alpha: a texel alpha of 0.5 with a scale of 0.5 writes 0.25 everywhere. The texel's own
    // colour does not reach the output.
    EXPECT_EQ(s.bodies[Stage::kFragment], "vec4 cur_color = texture2D(u_texture, v_texCoord );\n"
                                          "  cur_color *= u_alpha_scale;\ncur_color.rgb = cur_color.aaa;\n"
                                          "gl_FragColor = cur_color;\n");
}

TEST(ProgramGeneratorTest, ColourTransformPiecesByInput)
{
    // The output is premultiplied in each row. An alpha scale may therefore multiply all four
    // channels of premultiplied input, but only the alpha of straight input, which is then
    // multiplied through. Straight red 0.8 with alpha 0.5 and a scale of 0.5 gives 0.2 and 0.25,
    // the same as premultiplied 0.4 and 0.5 scaled by 0.5.
    const struct {
        bool transform;
        bool alphaOnly;
        bool premultiplied;
        const char* declarations;
        const char* body;
    } cases[] = {
        {false, false, true, "", ""},
        {false, false, false, "", "cur_color.rgb *= cur_color.a;\n"},
        {true, true, true, "uniform float u_alpha_scale;\n", "  cur_color *= u_alpha_scale;\n"},
        {true, true, false, "uniform float u_alpha_scale;\n",
         "  cur_color.a *= u_alpha_scale;\ncur_color.rgb *= cur_color.a;\n"},
        {true, false, false, "uniform vec4 u_ct_scale;\nuniform vec4 u_ct_bias;\n",
         "if ( cur_color.a!=0.0 ) cur_color = clamp( ((cur_color * u_ct_scale) + u_ct_bias), 0.0, 1.0 );\n"
         "cur_color.rgb *= cur_color.a;\n"},
    };
    for (const auto& c : cases) {
        RecordingShaderSource builder;
        ProgramGenerator::appendColorTransform(builder, c.transform, c.alphaOnly, c.premultiplied);
        const RecordedSources& s = builder.recorded;
        EXPECT_EQ(s.declarations[Stage::kFragment], c.declarations) << c.transform << c.alphaOnly << c.premultiplied;
        EXPECT_EQ(s.bodies[Stage::kFragment], c.body) << c.transform << c.alphaOnly << c.premultiplied;
    }
}

TEST(ProgramGeneratorTest, WithoutProjectiveLookupsTheShaderDividesItself)
{
    const ProgramKey key = ProgramKey::fill(ProgramKey::kBitmap, ProgramKey::kProjective, 1, ProgramKey::kFill);
    EXPECT_NE(sourcesOf(key).bodies[Stage::kFragment].find("texture2DProj(u_texture, v_texCoord.xyz)"),
              std::string::npos);
    // With both options off, the division by z is written into the shader and the result is
    // wrapped: (3, 1, 2) becomes (1.5, 0.5) and then (0.5, 0.5).
    const std::string divided = sourcesOf(key, {false, false}).bodies[Stage::kFragment];
    EXPECT_NE(divided.find("fract(v_texCoord.xy/v_texCoord.z)"), std::string::npos);
    EXPECT_EQ(divided.find("texture2DProj"), std::string::npos);
}

// A platform over a context whose extension list the test adds to.
class FetchPlatform : public GLPlatform {
public:
    using GLPlatform::GLPlatform;
    void destroyWindowFramebuffer() override {}
    const host::GlApi& gl() override { return context->gl(); }

    // Set after construction and before initialize, because gl() dereferences it without a check.
    std::shared_ptr<host::EaglContext> context;

protected:
    bool setupContext() override
    {
        host::GraphicsError error;
        return host::EaglContext::setCurrent(context.get(), &error);
    }
    bool applyPlatformCapabilities() override { return true; }
    Proc lookupEntryPoint(const char*) override { return nullptr; }
};

class ProgramFetchTest : public PlayerFixture {
protected:
    CorePlayer* makePlayer() override
    {
        auto* describing = new DescribingPlayer(globals.get(), gc, nullptr);
        describing->surface = GLDrawableConfig{};
        describing->surface->width = describing->surface->height = 64;
        return describing;
    }
    void TearDown() override
    {
        // Contexts are current per thread, so this one is released before the base fixture tears
        // down; otherwise it would remain current for whatever runs next on the thread.
        host::GraphicsError error;
        host::EaglContext::setCurrent(nullptr, &error);
        PlayerFixture::TearDown();
    }

    // The generator's options from a platform whose driver lists the extra
    // extension.
    std::optional<ProgramGenerator::Options> optionsWith(const char* extension)
    {
        host::GraphicsError error;
        FetchPlatform platform(player);
        platform.context = host::EaglContext::create(host::EaglContext::Api::kGles2, &error);
        // No context means that EGL cannot provide one here. The empty result lets the caller skip
        // instead of fail.
        if (!platform.context)
            return std::nullopt;
        std::string extensions;
        {
            // glGetString answers only for a current context, so the context is made current
            // before its list is read. The list is copied into a string of our own before the
            // wrapper goes in.
            host::EaglContext::setCurrent(platform.context.get(), &error);
            extensions = reinterpret_cast<const char*>(platform.context->gl().glGetString(GL_EXTENSIONS));
        }
        host::GlApiWrapper wrapper(*platform.context);
        // The driver's own list is kept and the extra name is added after a space, the separator
        // GL uses. This has to happen before initialize, so that the platform meets the extended
        // list when it works out its capabilities.
        wrapper.answerString(GL_EXTENSIONS, (extensions + " " + extension).c_str());
        GLDrawableConfig description;
        EXPECT_TRUE(platform.initialize(description));
        return ProgramGenerator::optionsOf(platform);
    }
};

TEST_F(ProgramFetchTest, WithFramebufferFetchTheShaderBlendsEveryModeButNone)
{
    // The control run goes through the same wrapper with a name that means nothing to the
    // generator, so the difference between the two results comes from the extension name alone.
    const std::optional<ProgramGenerator::Options> plain = optionsWith("GL_EXT_unrelated");
    if (!plain)
        GTEST_SKIP() << "EGL cannot make an OpenGL ES 2 context";
    EXPECT_FALSE(plain->framebufferFetch);
    const std::optional<ProgramGenerator::Options> fetch = optionsWith("GL_NV_shader_framebuffer_fetch");
    ASSERT_TRUE(fetch);
    ASSERT_TRUE(fetch->framebufferFetch);

    const std::string extension = "#extension GL_NV_shader_framebuffer_fetch : enable\n";
    for (uint8_t mode = 0; mode <= 15; ++mode) {
        const RecordedSources s =
            sourcesOf(ProgramKey::fill(ProgramKey::kSolid, 0, mode, ProgramKey::kFill), *fetch);
        const std::string& declarations = s.declarations[Stage::kFragment];
        const std::string& body = s.bodies[Stage::kFragment];
        const std::string untouched = "vec4 cur_color;\ncur_color = u_solidColor;\ngl_FragColor = cur_color;\n";
        // Modes 0 and 15 write the colour without blending, yet they differ below: 15 still
        // declares the extension and 0 does not. Modes 1 to 14 must all read gl_LastFragColor.
        if (mode == 0 || mode == 15) {
            EXPECT_EQ(body, untouched) << int32_t(mode);
        } else {
            EXPECT_NE(body, untouched) << int32_t(mode);
            EXPECT_NE(body.find("gl_LastFragColor"), std::string::npos) << int32_t(mode);
        }
        if (mode == 0)
            EXPECT_EQ(declarations.find("#extension"), std::string::npos);
        else
            EXPECT_EQ(declarations, "precision mediump float;\nuniform vec4 u_solidColor;\n" + extension)
                << int32_t(mode);
    }

    const std::string normal =
        sourcesOf(ProgramKey::fill(ProgramKey::kSolid, 0, 1, ProgramKey::kFill), *fetch).bodies[Stage::kFragment];
    // Source over destination with premultiplied colours: half-transparent red (0.5, 0, 0, 0.5)
    // over opaque white gives (1, 0.5, 0.5, 1).
    EXPECT_EQ(normal, "vec4 cur_color;\ncur_color = u_solidColor;\nfloat a = 1.0 - cur_color.a;\n"
                      "cur_color = gl_LastFragColor * a + cur_color;\ngl_FragColor = cur_color;\n");
    const std::string invert =
        sourcesOf(ProgramKey::textureRect(0, 0, 10), *fetch).bodies[Stage::kFragment];
    // Only rgb of the product is doubled. At source alpha 1 a destination red of 0.2 becomes 0.2 +
    // 1 - 0.4 = 0.8, while a destination alpha of 1 stays 1 + 1 - 1 = 1. At source alpha 0 the
    // destination is unchanged.
    EXPECT_EQ(invert, "vec4 cur_color = texture2D(u_texture, v_texCoord );\n"
                      "{\n    vec4 tf = gl_LastFragColor * cur_color.a;\n    tf.rgb += tf.rgb;\n"
                      "    cur_color = gl_LastFragColor + cur_color.a - tf;\n}\ngl_FragColor = cur_color;\n");
    const std::string overlay =
        sourcesOf(ProgramKey::colouredGlyph(13), *fetch).bodies[Stage::kFragment];
    const std::string hardLight =
        sourcesOf(ProgramKey::colouredGlyph(14), *fetch).bodies[Stage::kFragment];
    // The two modes make the same comparison on opposite operands: overlay picks its branch by the
    // destination, hard light by the source. The threshold is half of that operand's own alpha
    // because its colours are premultiplied.
    EXPECT_NE(overlay.find("lessThanEqual ( gl_LastFragColor, vec4(gl_LastFragColor.a*0.5) )"), std::string::npos);
    EXPECT_NE(hardLight.find("lessThanEqual ( cur_color, vec4(cur_color.a*0.5) )"), std::string::npos);
    // The mix takes k0 where selk is 1 and k1 where it is 0, so both results are computed and one
    // is selected without a branch. The match runs on into gl_FragColor to show that nothing
    // alters the colour after the selection.
    EXPECT_NE(hardLight.find("cur_color = mix ( k1,k0,vec4(selk) );\ngl_FragColor"), std::string::npos);
}

} // namespace
} // namespace coreplayer
