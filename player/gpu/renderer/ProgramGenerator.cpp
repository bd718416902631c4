/*
 * Builds the vertex and fragment GLSL for one key as pieces of text handed to a source builder.
 * The key's family picks the path; fills, texture rectangles and coloured glyphs then share the
 * blend and output steps at the end. The pieces work together through GLSL locals: object_pos and
 * world_pos in the vertex body, cur_color in the fragment body. A piece that declares a local must
 * be added before those that read it, so the order of the calls matters. The blend formulas expect
 * colours premultiplied by alpha.
 */
#include "player/gpu/renderer/ProgramGenerator.h"

#include "player/gpu/GLPlatform.h"

namespace coreplayer {

namespace {

using Stage = ShaderSourceBase::Stage;
constexpr Stage kVertex = ShaderSourceBase::kVertex;
constexpr Stage kFragment = ShaderSourceBase::kFragment;

// Attribute locations and texture units every program shares.
enum Attribute : int32_t { kPosition = 0, kNormal = 1, kTexCoord = 2, kColour = 3, kAngle = 4, kJoinId = 5 };
// The second unit serves only the video programs, which sample two textures.
enum Unit : int32_t { kTextureUnit = 0, kChromaUnit = 1 };

// Has no model transform or offset, because with scale-9 the s9_ matrices place the vertex.
constexpr const char* kScale9VertexDeclarations = "uniform vec4 u_viewTransform;\n"
                                                  "uniform float u_screenDepth;\n"
                                                  "attribute vec2 a_position;\n";
constexpr const char* kModelVertexDeclarations = "uniform vec4 u_viewTransform;\n"
                                                 "uniform vec4 u_modelTransform;\n"
                                                 "uniform vec4 u_modelOffset;\n"
                                                 "uniform float u_screenDepth;\n"
                                                 "attribute vec2 a_position;\n";
// Declares both positions but fills only object_pos; the scale-9 or model body that follows must
// set world_pos.
constexpr const char* kObjectPosition = "vec4 world_pos;\n"
                                        "vec4 object_pos;\n"
                                        "object_pos = vec4(vec3(a_position, 0.0), 1.0);\n";
constexpr const char* kScale9Declarations = "uniform\tvec4 s9_inner;\t\t\n"
                                            "uniform\tmat4 s9_slice[9];\t\n"
                                            "uniform\tmat4 s9_toRoot;\t\t\n"
                                            "uniform\tmat4 s9_composite;\t\n";
// Numbers the nine slices row by row. s9_inner holds the near edges in x and y and the far edges
// in z and w, and each edge passed adds 1 across or 3 down. A point between the two x edges and
// beyond the far y edge gets 3 + 3 + 1 = 7, so s9_slice[7] moves it.
constexpr const char* kScale9Body =
    "// <scale9>9  \n"
    "vec4 pt9 = s9_composite * vec4( a_position.x, a_position.y, 0.0, 1.0 );\t\t\n"
    "float slice = 3.0*step( s9_inner.y, pt9.y ) + 3.0*step( s9_inner.w, pt9.y );\t\n"
    "slice += step( s9_inner.x, pt9.x ) + step( s9_inner.z, pt9.x );\t\t\t\t\n"
    "pt9 = s9_slice[int(slice)] * pt9;\t\t\t\t\t\t\t\t\t\t\t\n"
    "world_pos = s9_toRoot * pt9;\t\t\t\t\t\n"
    "// </scale9> \n";
constexpr const char* kScale9MappingDeclarations = "uniform mat4 s9_mapping; \n";
// The swizzles write out a 2 by 2 product: x becomes x * t.x + y * t.z and y becomes y * t.w + x *
// t.y, where t is u_modelTransform. The uniform must therefore be loaded in the order a, b, c, d.
constexpr const char* kModelBody = "world_pos = vec4(vec3(object_pos.xy*u_modelTransform.xw + "
                                   "object_pos.yx*u_modelTransform.zy, 0)+u_modelOffset.xyz,1.0);\n";

constexpr const char* kExtrusionDeclarations = "uniform vec4 u_normalMatrix;\n"
                                               "uniform float u_halfStrokeWidth;\n"
                                               "attribute vec2 a_normal;\n";
// Moves the vertex along its normal by half the stroke width. The normal is brought to unit length
// after its transform, so the width does not follow the model's scale. The small constant keeps
// inversesqrt finite for a zero normal, which then moves nothing. len and world_norm stay declared
// for the join and cap pieces.
constexpr const char* kExtrusionBody =
    "vec2 world_norm = vec2(dot(u_normalMatrix.xy,a_normal), dot(u_normalMatrix.zw,a_normal));\n"
    "float len = dot(world_norm,world_norm);\n"
    "len = inversesqrt(len+(0.000062));\n"
    "len *= u_halfStrokeWidth;\n"
    "world_norm *= len;\n"
    "world_pos += vec4(vec3(world_norm,0.0),0.0);\n";
// Joins and caps find their tangent through the model transform, which the
// scale-9 declarations leave out.
constexpr const char* kModelTransformDeclaration = "uniform vec4 u_modelTransform;\n";
// Turns the normal a quarter turn, so (0, 1) gives the tangent (1, 0), and takes it through the
// model transform without the translation. It assigns to len without declaring it, so
// kExtrusionBody must come first. The tangent is not yet scaled: the piece that follows multiplies
// it by invlen.
constexpr const char* kWorldTangent = "vec2 model_tang = vec2(a_normal.y, -a_normal.x);\n"
                                      "vec2 world_tang = model_tang.xy * u_modelTransform.xw\n"
                                      "                + model_tang.yx * u_modelTransform.zy;\n"
                                      "len = dot(world_tang,world_tang);\n"
                                      "float invlen = inversesqrt(len+(0.000062));\n";
constexpr const char* kSquareCapDeclarations = "attribute vec2 a_angle;\n"
                                               "attribute float a_squareid;\n";
// A vertex whose a_squareid is 0 stays where the extrusion put it; the others slide along the
// tangent by half the stroke width times a_angle.x.
constexpr const char* kSquareCapBody = "world_tang *= (invlen * u_halfStrokeWidth);\n"
                                       "world_pos += vec4(a_squareid * a_angle.x * world_tang, 0,0);\n";
constexpr const char* kRoundJoinDeclarations = "attribute vec2 a_angle;\n"
                                               "attribute float a_roundid;\n"
                                               "varying vec2 v_rejectUV;\n";
// Zero for a vertex with a_roundid 0, which makes both moves in kRoundJoinBody vanish for it.
constexpr const char* kRoundScale = "float roundscale = a_roundid * (1.0 - a_angle.y);\n";
constexpr const char* kRoundJoinBody =
    "world_tang *= (invlen * u_halfStrokeWidth);\n"
    "world_pos += vec4(roundscale * a_angle.x * world_tang, 0,0);\n"
    "world_pos += vec4(roundscale * a_angle.y * world_norm, 0,0);\n"
    "v_rejectUV = vec2((a_roundid!=0.0)? 1.0 : a_angle.y,a_angle.x);\n";
constexpr const char* kMiterJoinDeclarations = "uniform float u_miterLimit;\n"
                                               "attribute vec2 a_angle;\n"
                                               "attribute float a_miterid;\n";
// The ratio says how many half widths the vertex slides along the tangent, held within the miter
// limit on both sides. An a_angle of (0.5, 0.25) asks for 2, and a limit of 1.5 cuts that to 1.5.
constexpr const char* kMiterScale =
    "float miterscale = a_miterid * clamp(a_angle.x/a_angle.y, -u_miterLimit, u_miterLimit);\n";
constexpr const char* kMiterJoinBody = "world_tang *= (invlen * u_halfStrokeWidth * miterscale);\n"
                                       "world_pos += vec4(world_tang,0.0,0.0);\n";

// u_viewTransform holds the scale in xy and the offset in zw. Depth comes from a uniform, so a
// whole draw lies at one depth.
constexpr const char* kGlPosition = "gl_Position = vec4(vec3(u_viewTransform.xy * world_pos.xy + "
                                    "u_viewTransform.zw,u_screenDepth),1.0);\n";

constexpr const char* kPrecision = "precision mediump float;\n";
// Both stages take their varying from the same string, since GLSL will not link a varying whose
// type differs between them. Four components keep the divisor until the fragment stage.
constexpr const char* kProjectiveVarying = "varying highp vec4 v_texCoord;\n";
constexpr const char* kPlainVarying = "varying vec2 v_texCoord;\n";

constexpr const char* kVideoDeclarations = "uniform sampler2D u_ytexture;\n"
                                           "uniform sampler2D u_uvtexture;\n"
                                           "uniform mat3 u_yuvtorgb;\n"
                                           "uniform vec3 u_yuvoffset;\n";
// Expects the first texture's sample in r already. The second texture's r and a fill g and b, so
// rgb holds luma and the two chroma values. The vector stands left of the matrix, so each output
// is its dot product with one column of u_yuvtorgb. Alpha is not touched.
constexpr const char* kVideoToRgb = "cur_color.gb = texture2D(u_uvtexture, v_texCoord).ra;\n"
                                    "cur_color.rgb = (cur_color.rgb + u_yuvoffset) * u_yuvtorgb;\n"
                                    "cur_color.rgb = clamp( cur_color.rgb, 0.0, 1.0 );\n";

constexpr const char* kFramebufferFetchExtension = "#extension GL_NV_shader_framebuffer_fetch : enable\n";
// Works out both halves of the contrast modes; the select piece then chooses per channel. With
// both colours opaque, k0 is 2 * s * d and k1 is 1 - 2 * (1 - s) * (1 - d), where s is cur_color
// and d the framebuffer. A source of 0.8 gives k0 = 0.4 over 0.25 and k1 = 0.9 over 0.75.
constexpr const char* kOverlayFirst = "vec4 k0 = (1.0 - cur_color.a)*gl_LastFragColor + ( (1.0-gl_LastFragColor.a) "
                                      "+ 2.0*gl_LastFragColor   ) * cur_color;\n"
                                      "vec4 k1 = gl_LastFragColor + cur_color - ( gl_LastFragColor * ( 2.0 * "
                                      "cur_color - cur_color.a ) + gl_LastFragColor.a * ( cur_color.a - cur_color) "
                                      ");\n";

// The shader's own blending of modes 1 to 14 over the framebuffer's colour.
const char* fetchBlendBody(int32_t mode)
{
    // Below, s is cur_color, the premultiplied source, and d is gl_LastFragColor, the colour
    // already there. An unlisted mode returns null, and appendBlend then asks fetchContrastSelect.
    switch (mode) {
    // Source over: s + d * (1 - s.a). A source of 0.5 with alpha 0.5 over 0.8 gives 0.5 + 0.4 =
    // 0.9.
    case 1:
    case 2:
        return "float a = 1.0 - cur_color.a;\n"
               "cur_color = gl_LastFragColor * a + cur_color;\n";
    // Multiplies out to s * d + d * (1 - s.a) + s * (1 - d.a). When both are opaque only the
    // product is left, so 0.5 over 0.8 gives 0.4; over an empty framebuffer the source comes
    // through unchanged.
    case 3:
        return "float sa = 1.0 - cur_color.a;\n"
               "float da = 1.0 - gl_LastFragColor.a;\n"
               "cur_color = sa * gl_LastFragColor + (da + gl_LastFragColor) * cur_color;\n";
    case 4:
        return "cur_color = ( gl_LastFragColor + cur_color ) - ( gl_LastFragColor * cur_color );\n";
    // k1 is the source over the framebuffer and k0 the framebuffer over the source, so the larger
    // one is the lighter colour, with partial coverage still counted. Opaque 0.3 over 0.6 gives k1
    // = 0.3 and k0 = 0.6, hence 0.6.
    case 5:
        return "vec4 t = gl_LastFragColor + cur_color;\n"
               "vec4 k1 = t - gl_LastFragColor * cur_color.a;\n"
               "vec4 k0 = t - cur_color * gl_LastFragColor.a;\n"
               "k0.a = k1.a;\n"
               "cur_color = max(k0,k1);\n";
    // The same two candidates with the smaller kept, so opaque 0.3 over 0.6 gives 0.3.
    case 6:
        return "vec4 t = gl_LastFragColor + cur_color;\n"
               "vec4 k1 = t - gl_LastFragColor * cur_color.a;\n"
               "vec4 k0 = t - cur_color * gl_LastFragColor.a;\n"
               "k0.a = k1.a;\n"
               "cur_color = min(k0,k1);\n";
    // Only rgb of the smaller product is doubled, so alpha ends as s.a + d.a - s.a * d.a. Opaque
    // 0.3 over 0.8 gives 1.1 - 0.6 = 0.5, the distance between them.
    case 7:
        return "vec4 k1 = cur_color * gl_LastFragColor.a;\n"
               "vec4 k0 = gl_LastFragColor * cur_color.a;\n"
               "vec4 t = min(k0,k1);\n"
               "t.a = k1.a;\n"
               "t.rgb += t.rgb;\n"
               "cur_color = gl_LastFragColor + cur_color - t;\n";
    case 8:
        return "cur_color += gl_LastFragColor;\n";
    // Colour is subtracted while alpha is added, so an opaque framebuffer does not turn
    // transparent.
    case 9:
        return "cur_color.rgb = gl_LastFragColor.rgb - cur_color.rgb;\n"
               "cur_color.a += gl_LastFragColor.a;\n";
    // Uses the source's alpha a and not its colour: d + a - 2 * d * a. An opaque source turns 0.2
    // into 0.8; with a at 0.5 the result is 0.5.
    case 10:
        return "{\n"
               "    vec4 tf = gl_LastFragColor * cur_color.a;\n"
               "    tf.rgb += tf.rgb;\n"
               "    cur_color = gl_LastFragColor + cur_color.a - tf;\n"
               "}\n";
    // Keeps the share of the framebuffer that the source's alpha covers; mode 12 keeps the
    // remaining share. The source's own colour plays no part in either.
    case 11:
        return "cur_color = gl_LastFragColor * cur_color.a;\n";
    case 12:
        return "cur_color = gl_LastFragColor * ( 1.0 - cur_color.a );\n";
    default:
        return nullptr;
    }
}

// Overlay and hard light differ only in whose colour picks the branch.
const char* fetchContrastSelect(int32_t mode)
{
    switch (mode) {
    case 13:
        // True channels take k0, the doubled product. The limit is half the alpha rather than 0.5
        // because the colour is premultiplied.
        return "bvec4 selk = lessThanEqual ( gl_LastFragColor, vec4(gl_LastFragColor.a*0.5) );\n";
    case 14:
        return "bvec4 selk = lessThanEqual ( cur_color, vec4(cur_color.a*0.5) );\n";
    default:
        return nullptr;
    }
}

constexpr const char* kTextureRectDeclarationsHead = "precision mediump float;\n";
// Kept apart from the head so that a_position can be declared between them as vec2 or vec4.
constexpr const char* kTextureRectDeclarationsTail = "uniform vec4 u_viewTransform;\n"
                                                     "uniform vec4 u_modelTransform;\n"
                                                     "uniform vec4 u_modelOffset;\n"
                                                     "uniform mat4 u_textureMatrix;\n"
                                                     "varying vec2 v_texCoord;\n"
                                                     "uniform float u_screenDepth;\n";
constexpr const char* kTextureRectBody =
    "vec4 object_pos = vec4(vec3(a_position,0.0),1.0);\n"
    "v_texCoord = (u_textureMatrix * object_pos).xy;\n"
    "vec4 world_pos = vec4(vec3(object_pos.xy*u_modelTransform.xw + object_pos.yx*u_modelTransform.zy, "
    "0)+u_modelOffset.xyz,1.0);\n"
    "gl_Position = vec4(vec3(u_viewTransform.xy*world_pos.xy+u_viewTransform.zw,u_screenDepth),1.0);\n";
// Each vertex carries its own translation in a_position.xy and its corner in zw, and the
// translation stands in for u_modelOffset.
constexpr const char* kOffsetRectBody =
    "vec4 object_pos = vec4(vec3(a_position.zw,0.0),1.0);\n"
    "v_texCoord = (u_textureMatrix * object_pos).xy;\n"
    "vec4 world_pos = vec4(vec3(object_pos.xy*u_modelTransform.xw + object_pos.yx*u_modelTransform.zy, 0) + "
    "vec3(a_position.xy, 0.0),1.0);\n"
    "gl_Position = vec4(vec3(u_viewTransform.xy*world_pos.xy+u_viewTransform.zw,u_screenDepth),1.0);\n";
constexpr const char* kTextureFragmentDeclarations = "precision mediump float;\n"
                                                     "varying vec2 v_texCoord;\n"
                                                     "uniform sampler2D u_texture;\n";

constexpr const char* kGlyphVertexDeclarations = "uniform vec4 u_viewTransform;\n"
                                                 "uniform vec4 u_modelTransform;\n"
                                                 "uniform vec4 u_modelOffset;\n"
                                                 "uniform float u_screenDepth;\n"
                                                 "uniform mat4 u_textureMatrix;\n"
                                                 "attribute vec2 a_position;\n"
                                                 "attribute vec2 a_texCoord;\n"
                                                 "attribute vec4 a_color;\n"
                                                 "varying vec2 v_texCoord;\n"
                                                 "varying vec4 v_color;\n";
// The vertex colour arrives with blue first, so the swizzle puts red back in front.
constexpr const char* kGlyphVertexBody =
    "vec4 world_pos;\n"
    "vec4 object_pos;\n"
    "object_pos = vec4(vec3(a_position, 0.0), 1.0);\n"
    "world_pos = vec4(vec3(object_pos.xy*u_modelTransform.xw + object_pos.yx*u_modelTransform.zy, "
    "0)+u_modelOffset.xyz,1.0);\n"
    "v_texCoord = (u_textureMatrix * vec4(vec3(a_texCoord, 0.0), 1.0)).xy;\n"
    "v_color = a_color.bgra;\n"
    "gl_Position = vec4(vec3(u_viewTransform.xy * world_pos.xy + u_viewTransform.zw,u_screenDepth),1.0);\n";
constexpr const char* kGlyphFragmentDeclarations = "precision mediump float;\n"
                                                   "uniform sampler2D u_texture;\n"
                                                   "varying vec2 v_texCoord;\n"
                                                   "varying vec4 v_color;\n";
// a_color is not premultiplied: the glyph's coverage scales alpha first, and the colour is
// multiplied by the result. Red 1 at alpha 0.5 under coverage 0.5 ends as red 0.25 with alpha
// 0.25.
constexpr const char* kGlyphFragmentBody = "vec4 cur_color;\n"
                                           "cur_color = v_color;\n"
                                           "cur_color.a *= texture2D(u_texture, v_texCoord).a;\n"
                                           "cur_color.rgb *= cur_color.a;\n";

constexpr const char* kFragmentOutput = "gl_FragColor = cur_color;\n";

bool needsTextureCoordinates(const ProgramKey& key)
{
    return key.family == ProgramKey::kBitmap || key.family == ProgramKey::kGradient;
}

} // namespace

ProgramGenerator::Options ProgramGenerator::optionsOf(const GLPlatform& platform)
{
    // Filled by position, so these values must stay in the order in which Options declares its
    // members.
    return {platform.extensions().framebufferFetch != GLPlatform::kAbsent,
            platform.capabilities().projectiveTexturing};
}

bool ProgramGenerator::assemble(const ProgramKey& key, ShaderSourceBase& builder) const
{
    switch (key.family) {
    case ProgramKey::kSolid:
    case ProgramKey::kBitmap:
    case ProgramKey::kGradient:
        assembleFill(key, builder);
        return true;
    case ProgramKey::kTextureRect:
        assembleTextureRect(key, builder);
        return true;
    case ProgramKey::kColouredGlyph:
        assembleColouredGlyph(key, builder);
        return true;
    default:
        // The builder is still untouched here, and ProgramCache::generateProgram turns the false
        // into a null program.
        return false;
    }
}

void ProgramGenerator::assembleFill(const ProgramKey& key, ShaderSourceBase& builder) const
{
    appendFillVertex(key, builder);
    // GLSL ES gives floats no default precision in fragment shaders, so this must stand before the
    // first float uniform or varying.
    builder.addDeclarations(kFragment, kPrecision);
    builder.addBody(kFragment, "vec4 cur_color;\n");
    if (key.family == ProgramKey::kSolid) {
        builder.addDeclarations(kFragment, "uniform vec4 u_solidColor;\n");
        builder.addBody(kFragment, "cur_color = u_solidColor;\n");
    } else if (key.family == ProgramKey::kBitmap) {
        appendBitmapFragment(key, builder);
    } else {
        appendGradientFragment(key, builder);
    }
    // Blending needs the finished source colour, so it follows the fill. Of the three fills only
    // the bitmap one adds a colour transform; the key's transform bits change nothing for solid
    // and gradient programs here.
    appendBlend(builder, key.blendMode);
    builder.addBody(kFragment, kFragmentOutput);
}

void ProgramGenerator::appendFillVertex(const ProgramKey& key, ShaderSourceBase& builder)
{
    const bool scale9 = key.has(ProgramKey::kScale9);
    builder.addDeclarations(kVertex, scale9 ? kScale9VertexDeclarations : kModelVertexDeclarations);
    builder.bindAttribute(kPosition, "a_position");
    builder.addBody(kVertex, kObjectPosition);
    if (scale9) {
        builder.addDeclarations(kVertex, kScale9Declarations);
        builder.addBody(kVertex, kScale9Body);
        if (key.has(ProgramKey::kScale9Mapping))
            builder.addDeclarations(kVertex, kScale9MappingDeclarations);
    } else {
        builder.addBody(kVertex, kModelBody);
    }
    // The stroke piece shifts world_pos, so it goes after the body that sets it and before the
    // texture coordinates and gl_Position, which read the shifted value.
    appendStrokeVertex(key, builder);
    if (needsTextureCoordinates(key))
        appendTextureCoordinates(key, builder);
    builder.addBody(kVertex, kGlPosition);
}

void ProgramGenerator::appendStrokeVertex(const ProgramKey& key, ShaderSourceBase& builder)
{
    const int32_t stroke = key.strokeKind();
    // The comparisons here and below depend on the numeric order of the stroke kinds. Up to
    // kWideHairline the vertices are used as they come, with no normal attribute.
    if (stroke <= ProgramKey::kWideHairline)
        return;
    builder.addDeclarations(kVertex, kExtrusionDeclarations);
    builder.addBody(kVertex, kExtrusionBody);
    builder.bindAttribute(kNormal, "a_normal");
    // Kinds outside this range are only widened along the normal and need no angle or id.
    if (stroke < ProgramKey::kMiterJoins || stroke > ProgramKey::kSquareCaps)
        return;
    // The model declarations already contain this uniform, so it is added only where the scale-9
    // set replaced them; a second declaration would not compile.
    if (key.has(ProgramKey::kScale9))
        builder.addDeclarations(kVertex, kModelTransformDeclaration);
    builder.bindAttribute(kAngle, "a_angle");
    if (stroke == ProgramKey::kSquareCaps) {
        builder.addDeclarations(kVertex, kSquareCapDeclarations);
        builder.addBody(kVertex, kWorldTangent);
        builder.addBody(kVertex, kSquareCapBody);
        builder.bindAttribute(kJoinId, "a_squareid");
    } else if (stroke == ProgramKey::kRoundJoins) {
        builder.addDeclarations(kVertex, kRoundJoinDeclarations);
        // Scale, tangent and body must keep this order: the body reads roundscale, world_tang and
        // invlen. The miter branch below depends on the same order.
        builder.addBody(kVertex, kRoundScale);
        builder.addBody(kVertex, kWorldTangent);
        builder.addBody(kVertex, kRoundJoinBody);
        builder.bindAttribute(kJoinId, "a_roundid");
    } else {
        builder.addDeclarations(kVertex, kMiterJoinDeclarations);
        builder.addBody(kVertex, kMiterScale);
        builder.addBody(kVertex, kWorldTangent);
        builder.addBody(kVertex, kMiterJoinBody);
        builder.bindAttribute(kJoinId, "a_miterid");
    }
}

void ProgramGenerator::appendTextureCoordinates(const ProgramKey& key, ShaderSourceBase& builder)
{
    const bool projective = key.has(ProgramKey::kProjective);
    builder.addDeclarations(kVertex, "uniform mat4 u_textureMatrix;\n");
    builder.addDeclarations(kVertex, projective ? kProjectiveVarying : kPlainVarying);
    // Here the texture matrix is applied to world_pos, after the slices or the stroke have moved
    // the vertex, while the branches below apply it to object_pos. Whoever loads u_textureMatrix
    // must choose its source space by this same condition.
    if (key.has(ProgramKey::kScale9) || key.strokeKind() > ProgramKey::kHairline) {
        builder.addBody(kVertex, key.has(ProgramKey::kScale9Mapping)
                                     ? "v_texCoord = ( u_textureMatrix * s9_mapping * world_pos).xy;\n"
                                     : "v_texCoord = (u_textureMatrix * world_pos).xy;\n");
    } else if (projective && key.has(ProgramKey::kPerVertexUvt)) {
        builder.addDeclarations(kVertex, "attribute vec3 a_uvt;\n");
        builder.bindAttribute(kTexCoord, "a_uvt");
        // Multiplying u and v by t lets the fragment stage divide by the interpolated t, which
        // keeps the mapping right in perspective. With an identity matrix, u = 0.8 and t = 0.5
        // travel as 0.4 and 0.5, and the division returns 0.8.
        builder.addBody(kVertex, "vec4 tmpuvt = vec4(a_uvt,1.0);\n"
                                 "tmpuvt.xy *= tmpuvt.z;\n"
                                 "v_texCoord = u_textureMatrix * tmpuvt;\n");
    } else if (projective) {
        builder.addBody(kVertex, "v_texCoord = u_textureMatrix * object_pos;\n");
    } else {
        builder.addBody(kVertex, "v_texCoord = (u_textureMatrix * object_pos).xy;\n");
    }
}

void ProgramGenerator::appendBitmapFragment(const ProgramKey& key, ShaderSourceBase& builder) const
{
    const bool projective = key.has(ProgramKey::kProjective);
    builder.addDeclarations(kFragment, projective ? kProjectiveVarying : kPlainVarying);
    if (key.has(ProgramKey::kVideoLuma) || key.has(ProgramKey::kVideoLumaAlpha)) {
        builder.addDeclarations(kFragment, kVideoDeclarations);
        builder.bindSampler(kTextureUnit, "u_ytexture");
        builder.bindSampler(kChromaUnit, "u_uvtexture");
        // With kVideoLuma the picture is opaque; otherwise alpha comes from the first texture's
        // own alpha channel. When both bits are set kVideoLuma wins.
        builder.addBody(kFragment, key.has(ProgramKey::kVideoLuma)
                                       ? "cur_color.r = texture2D(u_ytexture, v_texCoord).r;\ncur_color.a = 1.0;\n"
                                       : "cur_color.ra = texture2D(u_ytexture, v_texCoord).ra;\n");
        builder.addBody(kFragment, kVideoToRgb);
    } else {
        builder.addDeclarations(kFragment, "uniform sampler2D u_texture;\n");
        builder.bindSampler(kTextureUnit, "u_texture");
        const bool repeat = key.has(ProgramKey::kRepeat);
        // Wrapping has to happen after the division by z, and texture2DProj divides inside the
        // lookup, so repeating textures divide by hand. The same code serves platforms without
        // projective lookups.
        if (projective && (repeat || !m_options.projectiveLookups)) {
            builder.addBody(kFragment, "vec2 tmptexCoord = fract(v_texCoord.xy/v_texCoord.z);\n"
                                       "cur_color = texture2D(u_texture, tmptexCoord);\n");
        } else if (projective) {
            builder.addBody(kFragment, "cur_color = texture2DProj(u_texture, v_texCoord.xyz);\n");
        } else if (repeat) {
            // The shader wraps the coordinate itself: 1.25 becomes 0.25 and -0.25 becomes 0.75.
            builder.addBody(kFragment, "vec2 tmptexCoord = fract(v_texCoord);\n"
                                       "cur_color = texture2D(u_texture, tmptexCoord);\n");
        } else {
            builder.addBody(kFragment, "cur_color = texture2D(u_texture, v_texCoord);\n");
        }
    }
    // The swap comes before the colour transform, so that the red and blue factors meet their own
    // channels.
    if (key.has(ProgramKey::kSwapRedBlue))
        builder.addBody(kFragment, "cur_color = cur_color.zyxw;\n");
    appendColorTransform(builder, key.has(ProgramKey::kColourTransform), key.has(ProgramKey::kAlphaOnlyTransform),
                         true);
}

void ProgramGenerator::appendGradientFragment(const ProgramKey& key, ShaderSourceBase& builder)
{
    builder.addDeclarations(kFragment, "varying vec2 v_texCoord;\nuniform sampler2D u_texture;\n");
    builder.bindSampler(kTextureUnit, "u_texture");
    switch (key.gradientKind()) {
    case ProgramKey::kLinear:
        builder.addBody(kFragment, "cur_color = texture2D(u_texture, v_texCoord);\n");
        break;
    // The distance from the origin is the position on the ramp, so (0.6, 0.8) samples it at 1.
    case ProgramKey::kRadial:
        builder.addBody(kFragment, "float len = length( v_texCoord );\n"
                                   "cur_color = texture2D(u_texture, vec2(len, 0.0));\n");
        break;
    case ProgramKey::kFocal:
        builder.addDeclarations(kFragment, "uniform float u_focal;\nuniform float u_focalDenom;\n");
        // Finds the ramp position along the ray from the focal point. With u_focal 0 and
        // u_focalDenom 1 it reduces to the radial length. With 0.5 and 0.75 the point (1, 0) gives
        // x = 0.5, then (0.25 + 0.5) / 0.75 = 1. u_focalDenom is a divisor and must not be zero.
        builder.addBody(kFragment,
                        "float x = (v_texCoord.x - u_focal);\n"
                        "x = ((x*u_focal) + sqrt( x*x + (v_texCoord.y*v_texCoord.y)*u_focalDenom)) / u_focalDenom;\n"
                        "cur_color = texture2D(u_texture, vec2(x, 0.0));\n");
        break;
    default:
        break;
    }
}

// Leaves cur_color premultiplied on every path. premultiplied tells how the colour comes in: if
// false, the multiplication at the end is needed even without a transform; if true and there is no
// transform, no code is added.
void ProgramGenerator::appendColorTransform(ShaderSourceBase& builder, bool hasTransform, bool alphaOnly,
                                            bool premultiplied)
{
    constexpr const char* kPremultiply = "cur_color.rgb *= cur_color.a;\n";
    if (hasTransform && alphaOnly) {
        builder.addDeclarations(kFragment, "uniform float u_alpha_scale;\n");
        if (premultiplied) {
            // Scaling all four channels together keeps the colour premultiplied, so the final
            // multiplication must be skipped.
            builder.addBody(kFragment, "  cur_color *= u_alpha_scale;\n");
            return;
        }
        builder.addBody(kFragment, "  cur_color.a *= u_alpha_scale;\n");
    } else if (hasTransform) {
        builder.addDeclarations(kFragment, "uniform vec4 u_ct_scale;\nuniform vec4 u_ct_bias;\n");
        // Scale and bias apply to the plain colour, so a premultiplied one is divided by its alpha
        // first: 0.25 at alpha 0.5 is transformed as 0.5. The test avoids dividing by zero, and a
        // fully transparent pixel skips the bias too.
        builder.addBody(kFragment,
                        premultiplied
                            ? "if ( cur_color.a!=0.0 ) {\n"
                              "  cur_color.rgb *= 1.0/cur_color.a;\n"
                              "  cur_color = clamp( ((cur_color * u_ct_scale) + u_ct_bias), 0.0, 1.0 );\n"
                              "}\n"
                            : "if ( cur_color.a!=0.0 ) cur_color = clamp( ((cur_color * u_ct_scale) + u_ct_bias), "
                              "0.0, 1.0 );\n");
    } else if (premultiplied) {
        return;
    }
    builder.addBody(kFragment, kPremultiply);
}

void ProgramGenerator::appendBlend(ShaderSourceBase& builder, int32_t mode) const
{
    if (!m_options.framebufferFetch) {
        // Mode 10 needs d + a - 2 * d * a, which equals a * (1 - d) + d * (1 - a). With alpha
        // copied into rgb, ordinary GL blend factors can produce that, so the shader need not read
        // the framebuffer.
        if (mode == 10)
            builder.addBody(kFragment, "cur_color.rgb = cur_color.aaa;\n");
        return;
    }
    if (mode == 0)
        return;
    builder.addDeclarations(kFragment, kFramebufferFetchExtension);
    if (const char* body = fetchBlendBody(mode)) {
        builder.addBody(kFragment, body);
    } else if (const char* select = fetchContrastSelect(mode)) {
        builder.addBody(kFragment, kOverlayFirst);
        builder.addBody(kFragment, select);
        // A true channel becomes 1 and picks k0, a false one becomes 0 and picks k1.
        builder.addBody(kFragment, "cur_color = mix ( k1,k0,vec4(selk) );\n");
    }
}

void ProgramGenerator::assembleTextureRect(const ProgramKey& key, ShaderSourceBase& builder) const
{
    builder.addDeclarations(kVertex, kTextureRectDeclarationsHead);
    builder.addDeclarations(kVertex, key.variant == ProgramKey::kOffsetVariant ? "attribute vec4 a_position;\n"
                                                                               : "attribute vec2 a_position;\n");
    builder.addDeclarations(kVertex, kTextureRectDeclarationsTail);
    builder.bindAttribute(kPosition, "a_position");
    // The body must match the width of a_position chosen above: the offset variant reads its zw.
    builder.addBody(kVertex, key.variant == ProgramKey::kOffsetVariant ? kOffsetRectBody : kTextureRectBody);

    builder.addDeclarations(kFragment, kTextureFragmentDeclarations);
    builder.bindSampler(kTextureUnit, "u_texture");
    // Declares cur_color together with its first value, where the fill programs declare it
    // separately.
    builder.addBody(kFragment, "vec4 cur_color = texture2D(u_texture, v_texCoord );\n");
    appendColorTransform(builder, key.has(ProgramKey::kColourTransform), key.has(ProgramKey::kAlphaOnlyTransform),
                         true);
    appendBlend(builder, key.blendMode);
    builder.addBody(kFragment, kFragmentOutput);
}

void ProgramGenerator::assembleColouredGlyph(const ProgramKey& key, ShaderSourceBase& builder) const
{
    builder.addDeclarations(kVertex, kGlyphVertexDeclarations);
    builder.bindAttribute(kPosition, "a_position");
    builder.bindAttribute(kTexCoord, "a_texCoord");
    builder.bindAttribute(kColour, "a_color");
    builder.addBody(kVertex, kGlyphVertexBody);

    builder.addDeclarations(kFragment, kGlyphFragmentDeclarations);
    builder.addBody(kFragment, kGlyphFragmentBody);
    builder.bindSampler(kTextureUnit, "u_texture");
    // No colour transform is added here: the tint comes with each vertex, and the body has already
    // premultiplied the result for blending.
    appendBlend(builder, key.blendMode);
    builder.addBody(kFragment, kFragmentOutput);
}

} // namespace coreplayer
