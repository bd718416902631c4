#pragma once

// The drawing of a text-engine line's node: the glyphs of the line's engine
// line, outline fonts as edges or glyph runs of the glyph renderer,
// device fonts through the platform's text device either straight into the
// software target or into a cached surface the node then composites. The
// line keeps its state (bounds, glyph counts, switches, engine line); the
// node owns this drawing.

#include <cstdint>
#include <memory>

#include "player/display/TextLineDrawing.h"
#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"

namespace coreplayer {

class CorePlayer;
class DisplayList;
class EDevice;
class HeapBitmapSurface;
class SBitmapCore;
class TextLineDeviceField;
struct DeviceGlyphItem;
struct GlyphBatch;
struct TextLineDrawingState;

class TextLineDisplayObject final : public TextLineDrawing {
public:
    // What the memory size counts: the object itself, the bitmap core over
    // the cached surface, its fill record and the fill's edge buffer.
    static constexpr uint64_t kObjectBytes = 304;
    static constexpr uint64_t kBitmapCoreBytes = 416;
    static constexpr uint64_t kBitmapFillBytes = 152;
    static constexpr uint64_t kFillEdgeBytes = 256;
    // The category of the cached surface in the player's bitmap memory.
    static constexpr int32_t kSurfaceCategory = 13;

    // Makes the drawing of a line's node, which owns it from then on; null
    // when it cannot be made.
    static TextLineDisplayObject* attach(SObject& node, const TextLineDrawingState* line);

    TextLineDisplayObject(CorePlayer* player, const TextLineDrawingState* line);
    ~TextLineDisplayObject() override;
    TextLineDisplayObject(const TextLineDisplayObject&) = delete;
    TextLineDisplayObject& operator=(const TextLineDisplayObject&) = delete;

    // A reused line shows itself through the drawing it had.
    void showLine(const TextLineDrawingState* line) { m_line = line; }
    const TextLineDrawingState* line() const { return m_line; }
    uint64_t memorySize() const;

    SRECT localBounds() const override;
    SRECT logicalBounds() const override;
    void drawDirect(SObject& node, RasterContext& context, const RenderTransform& transform, bool clipped) override;
    void build(SObject& node, RasterContext* context, const RenderTransform& transform, bool geometryOnly,
               GpuDrawing* gpu, REdge*& edges, RColor*& fills) override;

    // How a batch of outline-font glyphs is drawn.
    enum class OutlineRoute : int32_t { kPlain, kAdvanced, kImage };
    struct OutlineRouteQuery {
        // The display list forces plain drawing, the node is a clip layer,
        // or an ancestor's cache cannot hold glyph runs.
        bool plainForced = false;
        bool gpu = false;
        // The run's second attribute.
        bool rendering = false;
        bool advancedRendering = false;
        // The node's device transform is smaller than a pixel.
        bool degenerate = false;
        // The run context's y scale.
        double runYScale = 1;
        // The largest of |a|, |b|, |c|, |d| of the node's device matrix.
        double matrixScale = 1;
        int32_t antialiasFactor = 1;
        // 1/2048 pixel.
        int32_t size = 0;
    };
    static OutlineRoute chooseOutlineRoute(const OutlineRouteQuery& query);

    // How the device-font glyphs of an update are drawn.
    enum class DevicePath : int32_t { kNone, kDirect, kCachedSurface };
    struct DevicePathQuery {
        bool gpu = false;
        // The target's pixels are not a kind the text device draws into.
        bool targetRefusesDeviceText = false;
        bool clipped = false;
        bool colorTransformActive = false;
        // Blend layers: what is painted now is not the final picture.
        bool insideLayer = false;
        bool hasTarget = false;
    };
    static DevicePath chooseDevicePath(const DevicePathQuery& query);

    // The player's bitmap memory lets the cached surface go; the next
    // update makes a new one.
    void releaseSurface();
    int32_t surfaceWidth() const;
    int32_t surfaceHeight() const;

private:
    bool drawsDeviceGlyphs() const;
    bool hasOutlineGlyphs() const;
    DevicePath devicePathOf(SObject& node, RasterContext* context, const RenderTransform& transform, GpuDrawing* gpu,
                            bool clipped) const;
    // The line's device bounds in whole device pixels.
    SRECT devicePixels(const RenderTransform& transform, int32_t factor) const;
    void drawDeviceGlyphsInto(const MATRIX& matrix, int32_t factor, const ColorTransform& colors);
    // Direct: the target's own pixels.
    void drawIntoTarget(SObject& node, RasterContext& context, const RenderTransform& transform);
    // The cached surface path: drawn into the surface, then composited.
    void drawThroughSurface(SObject& node, RasterContext* context, const RenderTransform& transform, GpuDrawing* gpu,
                            REdge*& edges, RColor*& fills);
    bool prepareSurface(int32_t width, int32_t height);
    void dropSurface();
    void compositeSurface(SObject& node, RasterContext* context, const SRECT& area, const RenderTransform& transform,
                          GpuDrawing* gpu, REdge*& edges, RColor*& fills);

    // Outline-font glyphs (and device-font glyphs drawn as outlines) as
    // edges and glyph runs; the GPU's glyph routes are not built yet.
    void buildOutlines(SObject& node, RasterContext* context, const RenderTransform& transform, bool geometryOnly,
                       GpuDrawing* gpu, REdge*& edges, RColor*& fills);
    class Outlines;

    CorePlayer* m_player;
    // The node that owns this drawing, whose kept drawing reads the surface.
    SObject* m_node = nullptr;
    const TextLineDrawingState* m_line;
    // What the device draws for: the line's player. The device goes first.
    std::unique_ptr<TextLineDeviceField> m_deviceField;
    std::unique_ptr<EDevice> m_device;
    std::unique_ptr<HeapBitmapSurface> m_surface;
    std::unique_ptr<SBitmapCore> m_bitmapCore;
    // What the kept drawing of the surface was given: its fill record and
    // the edges of the surface's rectangle.
    bool m_hasBitmapFill = false;
    bool m_hasFillEdges = false;
    // Decided at the update's start, for the kept drawing it may build.
    DevicePath m_devicePath = DevicePath::kNone;
};

} // namespace coreplayer
