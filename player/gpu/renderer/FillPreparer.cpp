/*
 * Readies GL for one draw: picks a program from a key built out of the fill, the stroke kind and
 * the blend mode, then loads its uniforms, binds its texture and sets the blending. Each prepare
 * first refreshes the skip flag from the scissor, and an empty scissor ends it with true and
 * nothing set. The uniform setters write to the program cache's current program, so useProgram has
 * to succeed before they run. Fills work in super-sampled pixels offset by the layer's bounds,
 * while texture rectangles work in the layer's own pixels. False tells the caller not to draw.
 */
#include "player/gpu/renderer/FillPreparer.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "player/gpu/renderer/GlProgramBase.h"
#include "player/gpu/renderer/GpuBitmapFill.h"
#include "player/gpu/renderer/GpuDrawHost.h"
#include "player/gpu/renderer/GpuGradientFill.h"
#include "player/gpu/renderer/GpuLineStyle.h"
#include "player/gpu/renderer/GpuScale9.h"
#include "player/gpu/renderer/GpuSolidFill.h"
#include "player/gpu/renderer/MatrixForms.h"
#include "player/gpu/renderer/ProgramCache.h"
#include "player/gpu/renderer/RenderLayer.h"
#include "player/render/bitmap/GPUTextureSource.h"

namespace coreplayer {

namespace {

// A radial gradient squeezed to nothing along one axis keeps an inverse.
constexpr float kLeastRadialScale = 0.000001f;

// Element (row, column) is m[column * 4 + row], the order GL takes without transposing.
struct Matrix4 {
    float m[16];
};

// Column-major, z passed through.
Matrix4 toMatrix4(const MatrixFloatRecord& r)
{
    // The translation lands in m[12] and m[13]; the flipped texture rectangles overwrite m[13] on
    // that footing.
    return {{r.a, r.b, 0, 0, r.c, r.d, 0, 0, 0, 0, 1, 0, r.tx, r.ty, 0, 1}};
}

Matrix4 toMatrix4(const MATRIX& matrix)
{
    return toMatrix4(toFloatRecord(matrix));
}

// The unit square onto a rectangle of texels, in the texture's coordinates.
Matrix4 unitSquareOnto(const SRECT& rect, float textureWidth, float textureHeight)
{
    // Texels 32 to 96 of a texture 128 wide give sx 0.5 and tx 0.25, so the square's right edge
    // reads at 0.75.
    const float sx = float(rect.xmax - rect.xmin) / textureWidth;
    const float sy = float(rect.ymax - rect.ymin) / textureHeight;
    const float tx = float(rect.xmin) / textureWidth;
    const float ty = float(rect.ymin) / textureHeight;
    return {{sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, 1, 0, tx, ty, 0, 1}};
}

// first, then second.
MatrixFloatRecord concat(const MatrixFloatRecord& first, const MatrixFloatRecord& second)
{
    // The order matters: a scale by 2 and then a move by 5 gives tx 5, while the move followed by
    // the scale gives tx 10.
    return {second.a * first.a + second.c * first.b,
            second.b * first.a + second.d * first.b,
            second.a * first.c + second.c * first.d,
            second.b * first.c + second.d * first.d,
            second.a * first.tx + second.c * first.ty + second.tx,
            second.b * first.tx + second.d * first.ty + second.ty};
}

// Six floats in the order a, b, c, d, tx, ty.
MatrixFloatRecord recordOf(const float* matrix)
{
    return {matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5]};
}

// Texture coordinates stop half a texel inside content smaller than its
// texture, so that smoothing never reads the texels beyond it.
void insetToContent(Matrix4& matrix, const GPUTextureSource& texture)
{
    // With 100 of 128 texels in use, coordinate 1 becomes 99.5 / 128, about 0.777. The loop scales
    // the translation column too, so the matrix must give 0 to 1 across the content beforehand.
    const float kx = (float(texture.contentWidth()) - 0.5f) / float(texture.textureWidth());
    const float ky = (float(texture.contentHeight()) - 0.5f) / float(texture.textureHeight());
    for (int32_t column = 0; column < 4; ++column) {
        matrix.m[column * 4] *= kx;
        matrix.m[column * 4 + 1] *= ky;
    }
}

// The mip level whose texels come nearest one per target pixel.
int32_t mipLevel(const float* fill, const MatrixFloatRecord& model, int32_t superSamplingShift)
{
    // The sum is a squared scale, so each halving of the scale lowers its float exponent by two,
    // which is 1 << 24 in the bit pattern. Subtracting from the bits of 1.0 and shifting thus
    // gives a whole log2 without calling one. At scale 1/4 the sum is 1/16, the difference
    // 0x02000000 and the level 2; each super-sampling step adds one. Enlarged textures come out
    // negative and are held at 0.
    const float fa = fill[0], fb = fill[1], fc = fill[2], fd = fill[3];
    const float u1 = (fa * model.a + fc * model.b) * (fa * model.a + fc * model.b);
    const float u2 = (model.a * fb + model.b * fd) * (model.a * fb + model.b * fd);
    const float u3 = (fa * model.c + fc * model.d) * (fa * model.c + fc * model.d);
    const float u4 = (fb * model.c + fd * model.d) * (fb * model.c + fd * model.d);
    const float sum = std::max(u1, u4) + std::max(u3, u2);
    const int32_t level = (superSamplingShift * (1 << 24) + 0x3f800000 - std::bit_cast<int32_t>(sum)) >> 24;
    return std::max(level, 0);
}

// The two sets differ only in the first number of each three, 1.164383 in place of 1;
// setVideoUniforms pairs each set with its own offset.
struct YuvMatrices {
    float fullRange[9];
    float videoRange[9];
};

constexpr YuvMatrices kYuvA = {{1, 0, 1.792741f, 1, -0.213249f, -0.532909f, 1, 2.112402f, 0},
                               {1.164383f, 0, 1.792741f, 1.164383f, -0.213249f, -0.532909f, 1.164383f, 2.112402f, 0}};
constexpr YuvMatrices kYuvB = {{1, 0, 1.794107f, 1, -0.257984f, -0.542583f, 1, 2.078705f, 0},
                               {1.164383f, 0, 1.794107f, 1.164383f, -0.257984f, -0.542583f, 1.164383f, 2.078705f, 0}};
constexpr YuvMatrices kYuvC = {{1, 0, 1.59375f, 1, -0.377792f, -0.810381f, 1, 2.026339f, 0},
                               {1.164383f, 0, 1.59375f, 1.164383f, -0.377792f, -0.810381f, 1.164383f, 2.026339f, 0}};
constexpr YuvMatrices kYuvDefault = {
    {1, 0, 1.596027f, 1, -0.391762f, -0.812967f, 1, 2.01723f, 0},
    {1.164383f, 0, 1.596027f, 1.164383f, -0.391762f, -0.812967f, 1.164383f, 2.01723f, 0}};

// The first flag found wins, and a texture with none of them gets the default set.
const YuvMatrices& yuvMatricesOf(uint32_t flags)
{
    if (flags & FillPreparer::kYuvMatrixA)
        return kYuvA;
    if (flags & FillPreparer::kYuvMatrixB)
        return kYuvB;
    if (flags & FillPreparer::kYuvMatrixC)
        return kYuvC;
    return kYuvDefault;
}

// The alpha-only bit is added to the transform bit, never set alone. setColorTransform makes the
// same test when it chooses its uniforms, so the two have to change together.
uint16_t colourTransformFeatures(const ColorTransform* transform)
{
    if (!transform)
        return 0;
    return isAlphaOnlyTransform(*transform) ? ProgramKey::kColourTransform | ProgramKey::kAlphaOnlyTransform
                                            : ProgramKey::kColourTransform;
}

// The first three bits come from the fill, the others from the texture's flags. All of them select
// a program variant, so they must be known before useProgram.
uint16_t bitmapFeatures(const GpuBitmapFill& fill, uint32_t flags)
{
    uint16_t features = 0;
    if (fill.projective)
        features |= ProgramKey::kProjective;
    if (fill.perVertexUvt)
        features |= ProgramKey::kPerVertexUvt;
    if (fill.repeat)
        features |= ProgramKey::kRepeat;
    if (flags & FillPreparer::kVideoPlanes)
        features |= ProgramKey::kVideoLuma;
    if (flags & FillPreparer::kVideoPlanesWithAlpha)
        features |= ProgramKey::kVideoLumaAlpha;
    if (flags & FillPreparer::kSwapRedBlue)
        features |= ProgramKey::kSwapRedBlue;
    if (flags & FillPreparer::kVideoFullRange)
        features |= ProgramKey::kVideoFullRange;
    return features;
}

} // namespace

void FillPreparer::setIdentity4x4(float* matrix)
{
    std::fill_n(matrix, 16, 0.0f);
    // Steps of five walk the diagonal: elements 0, 5, 10 and 15.
    for (int32_t i = 0; i < 4; ++i)
        matrix[5 * i] = 1.0f;
}

// Callers answer true when this does: the flag stored in the host makes the draw that follows a
// no-op, so no program or texture is needed.
bool FillPreparer::refreshSkipDraw()
{
    const bool skip = m_host.scissorEmpty();
    m_host.setSkipDraw(skip);
    return skip;
}

// This changes with each useProgram, so a setter that ran before it would write into the previous
// draw's program.
GlProgramBase* FillPreparer::current() const
{
    return m_host.programCache().currentProgram();
}

// The work goes in three stages: settle the fill and blend mode, build the key and make its
// program current, then load uniforms and blending. The early refusals cover draws that could
// leave no mark, and come before GL state changes.
bool FillPreparer::prepareFill(const GpuDrawState& state, const GpuScale9* scale9, int32_t strokeKind,
                               GpuFillStyle* fill, const GpuLineStyle* stroke, int32_t defaultBlend,
                               const MATRIX* scale9Mapping)
{
    if (refreshSkipDraw())
        return true;
    RenderLayer* layer = m_host.currentLayer();
    const bool building = m_host.buildingMask();
    // Strokes beyond a hairline add nothing to a mask while it is being built.
    if (building && strokeKind > ProgramKey::kHairline)
        return false;
    const int32_t stencilMode = m_host.stencilMode();
    // In these modes the caller's fill is not looked at and may be null; the solid scratch fill
    // replaces it whatever its kind.
    if (building || stencilMode == 1 || stencilMode == 2)
        fill = &m_host.scratchSolidFill();
    if (!layer || !fill)
        return false;

    const ColorTransform* transform = state.hasColorTransform() ? &state.colorTransform : nullptr;
    // A multiplier of 256 stands for 1.0, so 128 halves the alpha and makes even an opaque fill
    // translucent.
    const bool translucent =
        fill->translucent || (transform && (transform->alpha.offset < 0 || transform->alpha.multiplier < 256));
    int32_t mode = kBlendNone;
    // A mask is built without blending. Otherwise a translucent fill is never left at no blending,
    // which would overwrite what lies beneath it.
    if (!building) {
        mode = effectiveBlend(&state.blendModes, defaultBlend);
        if (translucent && mode == kBlendNone)
            mode = kBlendNormal;
        // The transform brings even full alpha to nothing: with multiplier 128 and offset -128 the
        // sum is 0, and the draw is dropped. Other blend modes are let through, as they may change
        // the target all the same.
        if (transform && mode == kBlendNormal && transform->alpha.multiplier + transform->alpha.offset < 1)
            return false;
    }

    uint16_t features = 0;
    uint32_t solidColour = 0;
    uint8_t gradientKind = 0;
    if (fill->kind == GpuFillStyle::kBitmap) {
        const GpuBitmapFill& bitmap = static_cast<const GpuBitmapFill&>(*fill);
        if (!bitmap.bitmap)
            return false;
        // Only bitmaps carry the colour transform in the key. Solid colours are transformed right
        // here, and a gradient's transform goes to the host along with its ramp.
        features = bitmapFeatures(bitmap, m_host.textureFlags(*bitmap.bitmap)) | colourTransformFeatures(transform);
    } else if (fill->kind == GpuFillStyle::kSolid) {
        solidColour = static_cast<const GpuSolidFill&>(*fill).argb;
        if (transform && !building)
            solidColour = transformArgb(solidColour, *transform);
        // Tested after the transform, which may have taken the alpha away. Without blending a
        // clear colour still counts, because it replaces the target's pixels.
        if ((solidColour >> 24) == 0 && mode == kBlendNormal)
            return false;
    } else {
        // Any kind that is neither bitmap nor solid is cast to a gradient, so a new kind needs its
        // own branch here and in the uniform step below.
        gradientKind = uint8_t(static_cast<const GpuGradientFill&>(*fill).type);
    }
    if (scale9)
        features |= ProgramKey::kScale9;
    if (scale9Mapping)
        features |= ProgramKey::kScale9Mapping;

    // The blend mode is part of the key, so the same fill under another mode may use another
    // program.
    const ProgramKey key =
        ProgramKey::fill(uint16_t(fill->kind + 1), features, uint8_t(mode), uint8_t(strokeKind), gradientKind);
    GlProgramBase* program = m_host.programCache().useProgram(key);
    if (!program)
        return false;

    // From here on the setters reach the program through current(), which useProgram has just set.
    setFillViewTransform(*layer);
    const MatrixFloatRecord model = toFloatRecord(state.matrix);
    // Joins and caps find their tangent through the model transform even
    // where scale-9 places the vertices.
    const bool tangentNeedsModel = strokeKind >= ProgramKey::kMiterJoins && strokeKind <= ProgramKey::kSquareCaps;
    setModelUniforms(model, *layer, !scale9 || tangentNeedsModel, !scale9);
    if (scale9)
        setScale9(*scale9, scale9Mapping);
    if (strokeKind >= ProgramKey::kWideHairline)
        setStrokeUniforms(model, strokeKind, stroke);

    // For extruded strokes and scale-9 the texture matrix has to start from positions after the
    // model transform; for the rest it starts from the shape's own coordinates.
    const bool subdraw = strokeKind > ProgramKey::kHairline || scale9;
    if (fill->kind == GpuFillStyle::kGradient) {
        setGradientUniforms(static_cast<const GpuGradientFill&>(*fill), transform, model, subdraw);
    } else if (fill->kind == GpuFillStyle::kBitmap) {
        if (!setBitmapUniforms(static_cast<GpuBitmapFill&>(*fill), transform, model, subdraw))
            return false;
    } else {
        // Colour is premultiplied by alpha: 0x80ff0000 has alpha 128 / 255, about 0.502, and is
        // sent as (0.502, 0, 0, 0.502).
        const float a = float(solidColour >> 24) / 255.0f;
        const float colour[4] = {float((solidColour >> 16) & 0xff) * a / 255.0f,
                                 float((solidColour >> 8) & 0xff) * a / 255.0f, float(solidColour & 0xff) * a / 255.0f,
                                 a};
        program->setVec4Array("u_solidColor", colour, 1);
    }
    // Left until last, so that a bitmap which fails to bind leaves the blending as it was.
    m_blend.apply(m_host.gl(), mode, m_host.hasFramebufferFetch());
    return true;
}

void FillPreparer::setFillViewTransform(const RenderLayer& layer)
{
    const float w = float(layer.bounds.xmax - layer.bounds.xmin);
    const float h = float(layer.bounds.ymax - layer.bounds.ymin);
    const float s = float(m_host.superSampling());
    const float xmin = float(layer.bounds.xmin);
    const float ymin = float(layer.bounds.ymin);
    // Scale x and y, then offset x and y, into clip space. For bounds from 10 to 110 at
    // super-sampling 2, position 20 gives 20 * 2 / 200 - 0.2 - 1 = -1, the left edge, and position
    // 220 gives 1.
    float view[4] = {2 / (w * s), 2 / (h * s), -2 * xmin / w - 1, -2 * ymin / h - 1};
    if (m_host.flipY()) {
        view[1] = -view[1];
        view[3] = -2 * (ymin - float(layer.height())) / h - 1;
    }
    current()->setVec4Array("u_viewTransform", view, 1);
}

// Scale-9 fills skip the offset, and the transform too unless joins or caps need it, since their
// own matrices place the vertices. The depth is set either way.
void FillPreparer::setModelUniforms(const MatrixFloatRecord& model, const RenderLayer& layer, bool modelTransform,
                                    bool modelOffset)
{
    GlProgramBase* program = current();
    if (modelTransform) {
        const float transform[4] = {model.a, model.b, model.c, model.d};
        program->setVec4Array("u_modelTransform", transform, 1);
    }
    if (modelOffset) {
        const float offset[4] = {model.tx, model.ty, 0.0f, 1.0f};
        program->setVec4Array("u_modelOffset", offset, 1);
    }
    program->setFloat1("u_screenDepth", layer.depth);
}

void FillPreparer::setStrokeUniforms(const MatrixFloatRecord& m, int32_t strokeKind, const GpuLineStyle* stroke)
{
    const float s = float(m_host.superSampling());
    const float width = stroke ? stroke->width : 0.0f;
    // q turns a stroke width into super-sampled pixels, following only the axes that are allowed
    // to scale.
    float q = 0;
    switch (stroke ? stroke->noScale : 0) {
    case GpuLineStyle::kNoVerticalScale:
        q = m.a + m.c;
        break;
    case GpuLineStyle::kNoHorizontalScale:
        q = m.b + m.d;
        break;
    case GpuLineStyle::kNoVerticalScale | GpuLineStyle::kNoHorizontalScale:
        // No scaling on either axis leaves a fixed factor: a width of 20 is one target pixel at
        // any zoom.
        q = 0.05f * s;
        break;
    default:
        // The length of the transformed diagonal (1, 1) over that of the original, a mean scale
        // that rotation does not change. For a uniform scale of 2 it is sqrt((4 + 4) * 2) / 2 = 2.
        q = std::sqrt(((m.a + m.c) * (m.a + m.c) + (m.b + m.d) * (m.b + m.d)) * 2) * 0.5f;
        break;
    }
    // Lines that GL widens itself take their width in target pixels, hence the division by s, and
    // need no normals or stroke uniforms.
    if (strokeKind < ProgramKey::kExtruded) {
        m_host.gl().glLineWidth(std::max(q * width / s, 1.0f));
        return;
    }
    GlProgramBase* program = current();
    const float det = m.a * m.d - m.b * m.c;
    // The inverse of the model's 2 x 2 part, in a, b, c, d order: scales of 2 and 4 give 0.5 and
    // 0.25.
    const float normal[4] = {m.d / det, -m.b / det, -m.c / det, m.a / det};
    program->setVec4Array("u_normalMatrix", normal, 1);
    // The floor of s / 2 on each side keeps a thin stroke one target pixel wide, since a target
    // pixel is s units here.
    program->setFloat1("u_halfStrokeWidth", std::max(q * width * 0.5f, s * 0.5f));
    if (strokeKind == ProgramKey::kMiterJoins)
        program->setFloat1("u_miterLimit", stroke ? stroke->miterLimit : 1.0f);
}

bool FillPreparer::setBitmapUniforms(GpuBitmapFill& fill, const ColorTransform* transform,
                                     const MatrixFloatRecord& model, bool subdraw)
{
    if (transform)
        setColorTransform(*transform);
    GPUTextureSource& texture = *fill.bitmap;
    const float w = float(texture.textureWidth());
    const float h = float(texture.textureHeight());
    const uint32_t flags = m_host.textureFlags(texture);
    int32_t level = 0;
    Matrix4 textureMatrix;
    // These fills bring a finished 4 x 4 matrix, so neither the model nor the texture's size
    // enters it, and mip level 0 is used.
    if (fill.projective || fill.perVertexUvt) {
        std::copy_n(fill.matrix4, 16, textureMatrix.m);
        if (flags & kContentInset)
            insetToContent(textureMatrix, texture);
    } else {
        if (flags & kMipmapped)
            level = mipLevel(fill.matrix, model, m_host.superSamplingShift());
        if (flags & (kVideoPlanes | kVideoPlanesWithAlpha))
            setVideoUniforms(flags);
        // The cached matrix already includes the texture's size and the content inset. It is of no
        // use to a subdraw, whose matrix also depends on the model.
        if (!subdraw && fill.textureMatrixCached) {
            std::copy_n(fill.matrix4, 16, textureMatrix.m);
        } else {
            MatrixFloatRecord toShape = recordOf(fill.matrix);
            // Multiplying by the size makes the matrix take the unit square to the shape, so its
            // inverse yields coordinates from 0 to 1. For a 64 x 32 texture with an identity
            // matrix, x 32 becomes 0.5.
            toShape.a *= w;
            toShape.b *= w;
            toShape.c *= h;
            toShape.d *= h;
            if (subdraw)
                toShape = concat(toShape, model);
            invertFloatRecord(toShape);
            textureMatrix = toMatrix4(toShape);
            if (flags & kContentInset)
                insetToContent(textureMatrix, texture);
            // Whatever changes the fill's matrix, or the size or content of its texture, has to
            // drop this cached copy.
            if (!subdraw)
                fill.cacheTextureMatrix(textureMatrix.m);
        }
    }
    current()->setMatrices4("u_textureMatrix", textureMatrix.m, 1);
    // The result of the bind is the result of the whole step, so a texture that cannot be bound
    // cancels the draw.
    return m_host.bindTexture(texture, 0, level, fill.smooth ? kSmoothFilter : kNearestFilter);
}

void FillPreparer::setVideoUniforms(uint32_t flags)
{
    GlProgramBase* program = current();
    const bool fullRange = flags & kVideoFullRange;
    // Video-range luma starts at 0.0625, which the offset brings to 0; the two chroma planes are
    // centred on 0 in both ranges.
    const float offset[4] = {fullRange ? 0.0f : -0.0625f, -0.5f, -0.5f, 0.0f};
    program->setVec4Array("u_yuvoffset", offset, 1);
    const YuvMatrices& matrices = yuvMatricesOf(flags);
    const float* columns = fullRange ? matrices.fullRange : matrices.videoRange;
    float registers[12] = {};
    // Three packed floats go into each four-float register, and the fourth stays 0.
    for (int32_t column = 0; column < 3; ++column)
        std::copy_n(columns + 3 * column, 3, registers + 4 * column);
    program->setVec4x3("u_yuvtorgb", registers);
}

void FillPreparer::setGradientUniforms(const GpuGradientFill& fill, const ColorTransform* transform,
                                       const MatrixFloatRecord& model, bool subdraw)
{
    GlProgramBase* program = current();
    // The denominator is worked out once per draw rather than per pixel: a focal point of 0.5
    // gives 0.75.
    if (fill.type == GpuGradientFill::kFocal) {
        program->setFloat1("u_focal", fill.focal);
        program->setFloat1("u_focalDenom", 1 - fill.focal * fill.focal);
    }
    MatrixFloatRecord toShape = recordOf(fill.matrix);
    if (subdraw)
        toShape = concat(toShape, model);
    // With b or c zero the determinant is just a * d, so a zero on the diagonal would leave
    // nothing to invert. A radial scale of 0 becomes 0.000001, and a linear gradient's d becomes
    // 1.
    if (toShape.b == 0 || toShape.c == 0) {
        if (fill.type == GpuGradientFill::kLinear) {
            if (toShape.d == 0)
                toShape.d = 1;
        } else {
            if (toShape.a == 0)
                toShape.a = kLeastRadialScale;
            if (toShape.d == 0)
                toShape.d = kLeastRadialScale;
        }
    }
    invertFloatRecord(toShape);
    const Matrix4 textureMatrix = toMatrix4(toShape);
    program->setMatrices4("u_textureMatrix", textureMatrix.m, 1);

    // Without its ramp the fill draws with whatever texture is bound.
    GPUTextureSource* ramp = m_host.gradientTexture(fill, transform);
    if (!ramp || !m_host.bindTexture(*ramp, 0, 0, kSmoothFilter))
        return;
    // Wrapping belongs to the texture bound at the moment, so these calls must follow the bind.
    // They are repeated for every fill because one ramp texture may serve different spreads.
    const GLint wrap = fill.spread == GpuGradientFill::kReflect  ? GL_MIRRORED_REPEAT
                       : fill.spread == GpuGradientFill::kRepeat ? GL_REPEAT
                                                                 : GL_CLAMP_TO_EDGE;
    const host::GlApi& gl = m_host.gl();
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

void FillPreparer::setColorTransform(const ColorTransform& transform)
{
    GlProgramBase* program = current();
    if (!program)
        return;
    // Only one uniform is needed here: an alpha multiplier of 128 is sent as 0.5.
    if (transform.flags != 0 && isAlphaOnlyTransform(transform)) {
        program->setFloat1("u_alpha_scale", float(transform.alpha.multiplier) / 256.0f);
        return;
    }
    // With no flags set, these starting values pass the colours through unchanged.
    float scale[4] = {1, 1, 1, 1};
    float bias[4] = {0, 0, 0, 0};
    if (transform.flags != 0) {
        const ColorTransform::Pair* pairs[4] = {&transform.red, &transform.green, &transform.blue, &transform.alpha};
        for (int32_t i = 0; i < 4; ++i) {
            // Both parts are divided by 256: multiplier 128 with offset 64 becomes a scale of 0.5
            // and a bias of 0.25.
            scale[i] = float(pairs[i]->multiplier) / 256.0f;
            bias[i] = float(pairs[i]->offset) / 256.0f;
        }
    }
    program->setVec4Array("u_ct_scale", scale, 1);
    program->setVec4Array("u_ct_bias", bias, 1);
}

void FillPreparer::setScale9(const GpuScale9& scale9, const MATRIX* mapping)
{
    GlProgramBase* program = current();
    if (!program)
        return;
    const float inner[4] = {float(scale9.innerXmin), float(scale9.innerYmin), float(scale9.innerXmax),
                            float(scale9.innerYmax)};
    program->setVec4Array("s9_inner", inner, 1);
    // Nine matrices of 16 floats, end to end, go up as one uniform array; slice i starts at float
    // 16 * i.
    float slices[9 * 16];
    for (int32_t i = 0; i < 9; ++i)
        std::copy_n(toMatrix4(scale9.slices[i]).m, 16, slices + 16 * i);
    program->setMatrices4("s9_slice", slices, 9);
    program->setMatrices4("s9_toRoot", toMatrix4(scale9.toRoot).m, 1);
    program->setMatrices4("s9_composite", toMatrix4(scale9.composite).m, 1);
    // Sent only when there is a mapping, the same condition under which the key asks for
    // kScale9Mapping.
    if (mapping)
        program->setMatrices4("s9_mapping", toMatrix4(*mapping).m, 1);
}

// Fill preparation cut down for glyphs: the host picks the blend mode, and the state gives only
// its matrix, so its colour transform and blend modes play no part.
bool FillPreparer::prepareGlyphFill(const GpuDrawState& state, GPUTextureSource* texture)
{
    if (refreshSkipDraw())
        return true;
    RenderLayer* layer = m_host.currentLayer();
    if (!layer || !texture)
        return false;
    const int32_t mode = m_host.glyphBlendMode();
    if (!m_host.programCache().useProgram(ProgramKey::colouredGlyph(uint8_t(mode))))
        return false;
    setFillViewTransform(*layer);
    const MatrixFloatRecord model = toFloatRecord(state.matrix);
    setModelUniforms(model, *layer, true, true);
    GpuBitmapFill glyphs;
    glyphs.bitmap = texture;
    glyphs.translucent = true;
    // One shape unit per texel: in a texture 256 wide, x 128 reads at 0.5. The fill is local, so
    // the matrix cached in it lasts for this call only.
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    glyphs.setFloatMatrix(identity);
    if (!setBitmapUniforms(glyphs, nullptr, model, false))
        return false;
    m_blend.apply(m_host.gl(), mode, m_host.hasFramebufferFetch());
    return true;
}

// Source is in texels and destination in the layer's pixels; their sizes may differ, and the
// texture is then stretched.
bool FillPreparer::prepareTextureRect(GPUTextureSource* texture, const SRECT& source, const SRECT& destination,
                                      const GpuDrawState* record, int32_t defaultBlend)
{
    if (refreshSkipDraw())
        return true;
    if (!texture)
        return false;
    const float tw = float(texture->textureWidth());
    const float th = float(texture->textureHeight());
    Matrix4 matrix = unitSquareOnto(source, tw, th);
    if (m_host.flipY()) {
        // Rows are counted from the content's top, which sits at contentHeight. With 100 of 128
        // rows used and a source from 10 to 30, v starts at 90 / 128 and falls to 70 / 128.
        matrix.m[5] = -matrix.m[5];
        matrix.m[13] = 1 - float(source.ymin) / th - (th - float(texture->contentHeight())) / th;
    }
    return prepareTextureQuad(texture, 0, record, defaultBlend, matrix.m, destination);
}

// The one rectangle is both source and destination, so texels land at their own position in the
// layer.
bool FillPreparer::prepareTextureRectOffset(GPUTextureSource* texture, const SRECT& rect,
                                            const GpuDrawState* record, int32_t defaultBlend)
{
    if (refreshSkipDraw())
        return true;
    if (!texture)
        return false;
    const float tw = float(texture->textureWidth());
    const float th = float(texture->textureHeight());
    Matrix4 matrix = unitSquareOnto(rect, tw, th);
    if (m_host.flipY()) {
        matrix.m[5] = -matrix.m[5];
        // Measured from the top of the whole texture, not of its content: ymin 10 in 128 rows
        // starts at 118 / 128.
        matrix.m[13] = 1 - float(rect.ymin) / th;
    }
    // Comes after the flip, because it scales the finished translation along with the rest.
    if (m_host.textureFlags(*texture) & kContentInset)
        insetToContent(matrix, *texture);
    return prepareTextureQuad(texture, ProgramKey::kOffsetVariant, record, defaultBlend, matrix.m, rect);
}

// Normal blending is the default, so translucent parts of the surface let the layer show through.
bool FillPreparer::prepareCachedSurface(GPUTextureSource* surfaceTexture, const SRECT& source,
                                        const SRECT& destination, const GpuDrawState* record)
{
    return prepareTextureRect(surfaceTexture, source, destination, record, kBlendNormal);
}

// Shared end of the texture rectangles, meant for the unit square: the model uniforms stretch it
// over the destination while the texture matrix takes the same square to texels. A null record
// means no colour transform and the default blend.
bool FillPreparer::prepareTextureQuad(GPUTextureSource* texture, uint16_t variant, const GpuDrawState* record,
                                      int32_t defaultBlend, const float* textureMatrix, const SRECT& destination)
{
    RenderLayer* layer = m_host.currentLayer();
    if (!layer)
        return false;
    const int32_t mode = effectiveBlend(record ? &record->blendModes : nullptr, defaultBlend);
    const ColorTransform* transform = record && record->hasColorTransform() ? &record->colorTransform : nullptr;
    GlProgramBase* program =
        m_host.programCache().useProgram(ProgramKey::textureRect(variant, colourTransformFeatures(transform),
                                                                 uint8_t(mode)));
    if (!program)
        return false;
    program->setMatrices4("u_textureMatrix", textureMatrix, 1);
    const float w = float(layer->width());
    const float h = float(layer->height());
    // No super-sampling and no bounds here: x runs from 0 to the layer's width. When flipped, y 0
    // goes to 1 and y h to -1.
    const float view[4] = {2 / w, m_host.flipY() ? -2 / h : 2 / h, -1, m_host.flipY() ? 1.0f : -1.0f};
    program->setVec4Array("u_viewTransform", view, 1);
    // Width and height on the diagonal: a destination from 10 to 40 scales x by 30, and the offset
    // below then moves it by 10.
    const float model[4] = {float(destination.xmax - destination.xmin), 0, 0,
                            float(destination.ymax - destination.ymin)};
    program->setVec4Array("u_modelTransform", model, 1);
    const float offset[4] = {float(destination.xmin), float(destination.ymin), 0.0f, 1.0f};
    program->setVec4Array("u_modelOffset", offset, 1);
    program->setFloat1("u_screenDepth", layer->depth);
    m_blend.apply(m_host.gl(), mode, m_host.hasFramebufferFetch());
    // The key was built from the same pointer, so the program expects these uniforms exactly when
    // they are sent.
    if (transform)
        setColorTransform(*transform);
    return m_host.bindTexture(*texture, 0, 0, kTextureRectFilter);
}

} // namespace coreplayer
