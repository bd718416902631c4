#pragma once

// The renderer's prepare operations: a fill or stroke, a textured
// rectangle, a cached surface or a glyph run becomes the current program
// with its uniforms, the texture it samples and GL's blending. A prepare
// answers false when the program cannot be made or the draw could not show
// or cannot be drawn; the caller then skips its draw. While drawing is
// skipped every prepare answers true without touching GL.

#include <cstdint>

#include "player/geom/SRect.h"
#include "player/gpu/renderer/BlendState.h"
#include "player/gpu/renderer/GpuDrawState.h"

namespace coreplayer {

class GPUTextureSource;
class GlProgramBase;
class GpuBitmapFill;
class GpuDrawHost;
class GpuFillStyle;
class GpuGradientFill;
class GpuLineStyle;
class RenderLayer;
struct GpuScale9;
struct MatrixFloatRecord;

class FillPreparer {
public:
    // Bits of a texture source's flags.
    enum TextureFlag : uint32_t {
        kSwapRedBlue = 0x1,
        kTransparent = 0x4,
        kVideoPlanes = 0x8,
        kVideoPlanesWithAlpha = 0x10,
        kMipmapped = 0x20,
        kContentInset = 0x40,
        // Which of four YUV to RGB matrices: the first of these set, else the last.
        kYuvMatrixA = 0x80,
        kYuvMatrixB = 0x100,
        kYuvMatrixC = 0x200,
        kVideoFullRange = 0x400,
    };
    // Filter modes of a texture bind.
    static constexpr int32_t kTextureRectFilter = 1;
    static constexpr int32_t kSmoothFilter = 2;
    static constexpr int32_t kNearestFilter = 3;

    explicit FillPreparer(GpuDrawHost& host) : m_host(host) {}
    FillPreparer(const FillPreparer&) = delete;
    FillPreparer& operator=(const FillPreparer&) = delete;

    // A bitmap fill keeps the texture matrix worked out for it.
    // strokeKind: 0 a fill, 1 hairlines, 2 wide hairlines, 3 to 6 extruded
    // strokes (plain, miter joins, round joins, square caps).
    bool prepareFill(const GpuDrawState& state, const GpuScale9* scale9, int32_t strokeKind,
                     GpuFillStyle* fill, const GpuLineStyle* stroke, int32_t defaultBlend,
                     const MATRIX* scale9Mapping);
    bool prepareGlyphFill(const GpuDrawState& state, GPUTextureSource* texture);
    // source in texels of the texture, destination in target pixels; the
    // caller draws the unit quad. record: the colour transform and blend
    // layers, null for none.
    bool prepareTextureRect(GPUTextureSource* texture, const SRECT& source, const SRECT& destination,
                            const GpuDrawState* record, int32_t defaultBlend);
    // For vertices that carry their own pixel offsets beside their place in
    // the rectangle.
    bool prepareTextureRectOffset(GPUTextureSource* texture, const SRECT& rect, const GpuDrawState* record,
                                  int32_t defaultBlend);
    bool prepareCachedSurface(GPUTextureSource* surfaceTexture, const SRECT& source, const SRECT& destination,
                              const GpuDrawState* record);

    // Uniforms of the current program.
    void setColorTransform(const ColorTransform& transform);
    void setScale9(const GpuScale9& scale9, const MATRIX* mapping);

    BlendState& blendState() { return m_blend; }

    // A 4 x 4 float matrix, column-major, made the identity.
    static void setIdentity4x4(float* matrix);

private:
    // Copies the display context's empty scissor; true while drawing is skipped.
    bool refreshSkipDraw();
    GlProgramBase* current() const;
    void setFillViewTransform(const RenderLayer& layer);
    void setModelUniforms(const MatrixFloatRecord& model, const RenderLayer& layer, bool modelTransform,
                          bool modelOffset);
    void setStrokeUniforms(const MatrixFloatRecord& model, int32_t strokeKind, const GpuLineStyle* stroke);
    bool setBitmapUniforms(GpuBitmapFill& fill, const ColorTransform* transform, const MatrixFloatRecord& model,
                           bool subdraw);
    void setVideoUniforms(uint32_t flags);
    void setGradientUniforms(const GpuGradientFill& fill, const ColorTransform* transform,
                             const MatrixFloatRecord& model, bool subdraw);
    bool prepareTextureQuad(GPUTextureSource* texture, uint16_t variant, const GpuDrawState* record,
                            int32_t defaultBlend, const float* textureMatrix, const SRECT& destination);

    GpuDrawHost& m_host;
    BlendState m_blend;
};

} // namespace coreplayer
