#pragma once

// A fill the scan converter paints: a kind, a premultiplied colour, a blend
// byte, the kind's data and the three functions through which runs are
// painted. Display-object code sets a fill up, prepares it against the
// raster context that paints it, and releases what preparation made.

#include <cstdint>

#include "player/geom/SRect.h"
#include "player/render/bitmap/WidePixel.h"

namespace coreplayer {

class GlyphRunList;
class RasterContext;
class SBitmapCore;
class ShaderInterpreter;
struct BitmapFill;
struct ColorTransform;
struct GradientFill;
struct GradientStops;
struct LayerStack;
struct MATRIX;
struct ShaderFill;
struct TriangleBitmapFill;
struct TriangleMapping;
struct TrianglePoint;
struct TriangleTexel;
struct SolidColor;

class RColor {
public:
    enum Kind : uint8_t {
        kSolid = 0,
        kBitmap = 1,
        kGradient = 2,
        kGlyphsLcd = 3,
        kGlyphsGrey = 4,
        kClip = 5,
        kTriangleBitmap = 6,
        kShader = 7,
        kClear = 8,
    };
    enum Blend : uint8_t {
        kOpaque = 0,
        kTransparent = 1,
        // 2 and above: a display object's blend mode.
    };
    // Band contexts a main context paints with at most.
    static constexpr int32_t kMaxBands = 15;
    // Matches no pixel: the colour field holds no pixel's colour yet.
    static constexpr uint32_t kNoPosition = 0x80008000;

    // Paints pixels x0 .. x1 - 1 of the context's row straight into it.
    using DrawRun = void (*)(RColor& fill, int32_t x0, int32_t x1, uint32_t writerFlags);
    // Composites the fill over a buffer of at most 256 pixels that holds
    // what lies below.
    using BlendRun = void (*)(RColor& fill, int32_t x0, int32_t x1, WidePixel* buffer);
    // The fill's colour at pixel x of the row, into the colour field.
    using PixelColor = void (*)(RColor& fill, int32_t x);

    // What the edge builder accumulates for the fill: the area of its
    // outlines, and of its strokes or, under a scale-9 grid, of its mapped
    // outlines.
    struct Bounds {
        SRECT fill;
        SRECT stroke;
    };

    RColor();
    virtual ~RColor();
    RColor(const RColor&) = delete;
    RColor& operator=(const RColor&) = delete;

    // A change of kind frees the old kind's data and makes the new kind's
    // record, zeroed; the clear kind remembers the kind it replaced.
    void setKind(uint8_t kind);
    // Channels 0..255, straight; the transform applies unless it is the
    // identity. Below alpha 255 the colour is premultiplied by
    // (alpha + 1) / 256 and the fill is transparent.
    void setSolid(const ColorTransform* transform, int32_t red, int32_t green, int32_t blue, int32_t alpha);
    // Opaque red until prepared; transparent when a stop's alpha, after the
    // transform, is below 255. A non-zero focal field, or a spread on a
    // radial fill, makes the gradient focal.
    void setGradient(const ColorTransform* transform, bool linear, uint8_t mode, int32_t focalField,
                     const MATRIX& matrix, const GradientStops& stops);
    // A core without area makes a solid fill of colour 0, which paints
    // nothing visible.
    void setBitmap(const ColorTransform* transform, SBitmapCore* core, const MATRIX& matrix, bool clipped,
                   bool smoothed);
    // One textured triangle of a list drawn with listFill, a bitmap fill:
    // its bitmap, edge mode, colour transform and transparency, mapped by
    // the triangle's vertices (device pixels) and their texture values.
    void setTriangleBitmap(const RColor& listFill, const TrianglePoint points[3], const TriangleTexel texels[3]);
    // A surface drawn in perspective by planes made for it (clipped, 16.16
    // surface pixels), composited over what lies below; without a core the
    // fill paints nothing visible.
    void setProjectedBitmap(SBitmapCore* core, const TriangleMapping& mapping);
    // Runs the interpreter's program for every pixel; always composited.
    // The interpreter is not owned: the shader's run context keeps it.
    // Without one the fill gives transparent black.
    void setShader(const ColorTransform* transform, const MATRIX& matrix, ShaderInterpreter* interpreter);
    // The glyphs of a text object drawn as images over the spans its area's
    // edges give: LCD (kind 3) or grey (kind 4). The fill owns the list;
    // the area must be whole pixels, as a pixel only partly inside it adds
    // nothing.
    void setGlyphRun(GlyphRunList* list, bool lcd);
    // Null when the fill is of another kind.
    GlyphRunList* glyphRun() const;
    // The fill as a gradient whose record is about to be set up again: a
    // ramp it holds from an earlier preparation goes back to the cache.
    GradientFill& gradientForSetUp();
    // Back to the kind the clear kind replaced.
    void restoreKind() { setKind(m_savedKind); }

    // Binds the fill to the context and installs its functions; without a
    // destination the fill stays unprepared and paints nothing.
    void prepare(RasterContext* context);
    void releasePrepared();
    // A fill queued inside a layer group composites over what lies below
    // even when it is opaque on its own.
    void useTransparentRuns();
    // Marks a bitmap fill's bitmap (the level it samples) as just used in
    // the player's bitmap cache, so that a purge spares it.
    void touchBitmap();
    bool prepared() const { return m_flags & kPreparedFlag; }

    // The fill a context paints with: itself on a main context, else the
    // band's own copy, made on first use on the band's thread in the band's
    // temporary memory. A copy has its own position key, colour, links and
    // layer stack, shares the prepared data of the fill, and is never
    // destroyed: the band's memory is rewound after the pass.
    RColor* forBand(RasterContext& context);
    // Forgets the band copies (on the thread that owns the fill, with no
    // band painting).
    void clearBandCopies();

    // Made on first use, both rectangles empty.
    Bounds& bounds();

    void drawRun(int32_t x0, int32_t x1, uint32_t writerFlags) { m_drawRun(*this, x0, x1, writerFlags); }
    void blendRun(int32_t x0, int32_t x1, WidePixel* buffer) { m_blendRun(*this, x0, x1, buffer); }
    void pixelColor(int32_t x) { m_pixelColor(*this, x); }
    // The colour field for pixel x of the row keyed by positionKey, computed
    // only when it holds another pixel's colour.
    void evaluateAt(int32_t x, uint32_t positionKey)
    {
        if (m_positionKey != positionKey && m_kind != kSolid)
            m_pixelColor(*this, x);
        m_positionKey = positionKey;
    }

    uint8_t kind() const { return m_kind; }
    uint8_t savedKind() const { return m_savedKind; }
    uint8_t blend() const { return m_blend; }
    void setBlend(uint8_t blend) { m_blend = blend; }
    // The shader of a shader blend (mode 15) while a group composites the
    // fill in that mode.
    ShaderInterpreter* blendShader() const { return m_blendShader; }
    void setBlendShader(ShaderInterpreter* shader) { m_blendShader = shader; }
    const WidePixel& color() const { return m_color; }
    uint32_t positionKey() const { return m_positionKey; }
    int32_t depthKey() const { return m_depthKey; }
    void setDepthKey(int32_t key) { m_depthKey = key; }
    RasterContext* context() const { return m_context; }
    // The next fill of the same list (a shape's fills).
    RColor* nextInList() const { return m_nextInList; }
    void setNextInList(RColor* next) { m_nextInList = next; }
    // The clip fills this fill is drawn inside.
    RColor* clipChain() const { return m_clipChain; }
    void setClipChain(RColor* chain) { m_clipChain = chain; }
    void clearPositionKey() { m_positionKey = 0; }
    // The scan converter's parity or winding count of the fill.
    uint8_t insideMark() const { return m_inside; }
    void setInsideMark(uint8_t mark) { m_inside = mark; }
    // The fill's chain of layer groups; the fill owns it until released.
    LayerStack* layerStack() const { return m_layerStack; }
    void setLayerStack(LayerStack* stack);
    // The kind's record, or null when the fill is of another kind.
    GradientFill* gradient() const;
    BitmapFill* bitmapFill() const;
    ShaderFill* shaderFill() const;
    TriangleBitmapFill* triangleFill() const;
    // The prepared 16-bit pattern or 32-bit word of a solid fill.
    const SolidColor* solidPattern() const { return m_solid; }

private:
    friend class RasterContext;
    static constexpr uint8_t kPreparedFlag = 0x80;

    static bool isGlyphKind(uint8_t kind) { return kind == kGlyphsLcd || kind == kGlyphsGrey; }
    void installNothing();
    void prepareSolid();
    void prepareClear();
    void prepareBitmap();
    void chooseBitmapSampler(BitmapFill& record);
    void releaseBitmap();
    static void releaseBitmapRecord(BitmapFill& record);
    void prepareGradient();
    void releaseGradient();
    static void touchCacheItem(SBitmapCore& core);
    void becomeInvisibleSolid();
    void freeKindRecord();
    RColor* makeBandCopy(RasterContext& band);
    void freeKindData();

    static void drawNothing(RColor&, int32_t, int32_t, uint32_t) {}
    static void blendNothing(RColor&, int32_t, int32_t, WidePixel*) {}
    static void clearPixel(RColor& fill, int32_t x);
    static void drawSolidRun(RColor& fill, int32_t x0, int32_t x1, uint32_t writerFlags);
    static void blendSolidRun(RColor& fill, int32_t x0, int32_t x1, WidePixel* buffer);
    static void clearRun(RColor& fill, int32_t x0, int32_t x1, uint32_t writerFlags);
    static void blendClearRun(RColor& fill, int32_t x0, int32_t x1, WidePixel* buffer);
    static void clearColor(RColor& fill, int32_t x);
    static void bitmapDrawRun(RColor& fill, int32_t x0, int32_t x1, uint32_t writerFlags);
    static void bitmapBlendRun(RColor& fill, int32_t x0, int32_t x1, WidePixel* buffer);
    static void bitmapBlendRunUnscaled(RColor& fill, int32_t x0, int32_t x1, WidePixel* buffer);
    static void bitmapSpan(RColor& fill, int32_t x0, int32_t x1, WidePixel* buffer);
    static void bitmapPixel(RColor& fill, int32_t x);
    // Glyph run fills (RColorGlyphs.cpp).
    void prepareGlyphRun();
    void deleteGlyphRunRecord();
    static void glyphGreyBlendRun(RColor& fill, int32_t x0, int32_t x1, WidePixel* buffer);
    static void glyphLcdBlendRun(RColor& fill, int32_t x0, int32_t x1, WidePixel* buffer);
    void prepareTriangle();
    void releaseTriangle();
    static void triangleDrawRun(RColor& fill, int32_t x0, int32_t x1, uint32_t writerFlags);
    static void triangleBlendRun(RColor& fill, int32_t x0, int32_t x1, WidePixel* buffer);
    static void triangleSpan(RColor& fill, int32_t x0, int32_t x1, WidePixel* buffer);
    static void trianglePixel(RColor& fill, int32_t x);
    // Gradient fills: runs generated in pieces of 256 pixels by the span
    // generator of the gradient's type and the context's factor.
    static void gradientDrawRun(RColor& fill, int32_t x0, int32_t x1, uint32_t writerFlags);
    static void gradientBlendRun(RColor& fill, int32_t x0, int32_t x1, WidePixel* buffer);
    static void gradientSpan(RColor& fill, int32_t x0, int32_t x1, WidePixel* buffer);
    static void gradientPixel(RColor& fill, int32_t x);
    static void gradientPixelFloat(RColor& fill, int32_t x);
    // Shader fills (RColorShader.cpp): the shader span generator's runs,
    // composited like a transparent bitmap's.
    void prepareShader();
    void releaseShader();
    void* shaderBandRecord(RasterContext& band) const;
    static void shaderBlendRun(RColor& fill, int32_t x0, int32_t x1, WidePixel* buffer);
    static void shaderPixel(RColor& fill, int32_t x);

    uint32_t m_positionKey = kNoPosition;
    int32_t m_depthKey = 0;
    WidePixel m_color;
    RasterContext* m_context = nullptr;
    uint8_t m_blend = kOpaque;
    ShaderInterpreter* m_blendShader = nullptr;
    uint8_t m_kind = kSolid;
    uint8_t m_flags = 0;
    uint8_t m_savedKind = kSolid;
    DrawRun m_drawRun = drawNothing;
    BlendRun m_blendRun = blendNothing;
    PixelColor m_pixelColor = clearPixel;
    Bounds* m_bounds = nullptr;
    SolidColor* m_solid = nullptr;
    // The record of a gradient, bitmap or shader fill, by kind.
    void* m_kindData = nullptr;
    LayerStack* m_layerStack = nullptr;
    RColor* m_nextInList = nullptr;
    RColor* m_clipChain = nullptr;
    // The scan converter's active fill list, ordered by depth key from the
    // top, with the fill's last predecessor as a hint, and its parity or
    // winding count.
    RColor* m_activeNext = nullptr;
    RColor* m_activePrev = nullptr;
    RColor* m_insertHint = nullptr;
    uint8_t m_inside = 0;
    // A band copy owns neither the pattern nor the kind's record.
    bool m_isBandCopy = false;
    RColor* m_bandCopies[kMaxBands] = {};
};

} // namespace coreplayer
