#pragma once

// What building a display object's drawing and the render update ask of the
// GPU renderer of the main display list: tessellated meshes of shapes,
// morph shapes and glyphs and their draw, filled rectangles, stroked outlines and
// segments, the stencil levels that masks and clip layers become, the
// scissor and rectangle masks text clips with, and the layers blend groups
// are drawn into. The GL renderer serves it; tests record the calls.

#include <cstdint>
#include <functional>
#include <memory>

#include "player/geom/Matrix.h"
#include "player/geom/Matrix4x4.h"
#include "player/geom/SPoint.h"
#include "player/geom/SRect.h"
#include "player/render/bitmap/BitmapCacheItem.h"

namespace coreplayer {

class GlyphQuadSink;
class GpuDeviceText;
class GpuPathSink;
class GpuResourceList;
class NodeList;
struct ColorTransform;
class GraphicsCommandList;
class ShapeParser;
struct GpuFill;
struct RenderTransform;
struct Scale9Mapping;

// A cached object's picture the renderer keeps between frames, so that a
// frame that need not draw the object again composes it from here.
class GpuSurface {
public:
    virtual ~GpuSurface() = default;
    // The bytes of texture memory the picture holds, 0 while it holds none.
    virtual uint64_t byteSize() const = 0;
    // The picture's memory accounting, deleted with it (which untracks it).
    BitmapCacheItem* accountingItem() const { return m_accounting.get(); }
    void setAccountingItem(std::unique_ptr<BitmapCacheItem> item) { m_accounting = std::move(item); }
    // The surface's size when it was last drawn, pixels.
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
    // What the picture covers, pixels from its corner: less than the whole
    // where the object lay partly beyond what could be drawn, nothing once
    // the renderer lost its textures.
    virtual SRECT drawnArea() const = 0;
    // How many times the object was drawn into it.
    virtual uint32_t generation() const = 0;

private:
    std::unique_ptr<BitmapCacheItem> m_accounting;
};

// A tessellated outline the renderer can draw again and again.
class GpuMesh {
public:
    virtual ~GpuMesh() = default;
    // Bytes the mesh counts against the renderer's budget.
    virtual uint64_t byteSize() const = 0;
};

class GpuDrawing {
public:
    enum TessellationFlags : uint32_t {
        // Line styles in their extended form.
        kExtendedLines = 0x1,
        // Coordinates reach beyond the 16-bit twip range.
        kLargeCoordinates = 0x2,
    };
    // The scissor of a level that limits nothing, pixels on both axes.
    static constexpr int32_t kUnlimitedScissor = 65536;

    virtual ~GpuDrawing() = default;

    // The mesh of the records the parser stands at; null when the outline
    // cannot be tessellated. The caller owns the mesh.
    virtual GpuMesh* tessellateShape(ShapeParser& parser, uint32_t flags) = 0;
    virtual GpuMesh* tessellateMorph(ShapeParser& parser, uint32_t flags) = 0;
    // The mesh of a script drawing (the renderer's sink takes the list's
    // batches); null when it cannot be tessellated. The caller owns the mesh.
    virtual GpuMesh* tessellateDrawing(const GraphicsCommandList& drawing) = 0;
    // A font's glyph outline at the parser (its index sizes, then its
    // records) in one fill that drawGlyph colours; null when it cannot be
    // tessellated. The caller owns the mesh.
    virtual GpuMesh* tessellateGlyph(ShapeParser& parser) = 0;
    // A glyph outline the caller draws into the sink (twips of the glyph's
    // own space, closed subpaths, one non-zero fill) in one fill that
    // drawGlyph colours; null when nothing could be tessellated. The caller
    // owns the mesh.
    virtual GpuMesh* tessellateGlyphOutline(const std::function<void(GpuPathSink&)>& outline) = 0;
    // The mesh must come from tessellateGlyph or tessellateGlyphOutline.
    virtual void drawGlyph(GpuMesh& mesh, uint32_t argb, const RenderTransform& transform) = 0;
    // ratio: a morph's position between its outlines, 0 to 1.
    virtual void drawMesh(GpuMesh& mesh, const RenderTransform& transform, const Scale9Mapping* scale9, float ratio) = 0;
    // The list every cached mesh joins, the most recently used first.
    virtual GpuResourceList& meshList() = 0;

    // Where glyph runs drawn from glyph images send their glyphs, for the
    // renderer to draw them by pages; null when it cannot take them.
    virtual GlyphQuadSink* glyphQuads() { return nullptr; }
    // A text object is drawn: the glyphs it sent are drawn now, above what
    // it drew before.
    virtual void endTextObject() {}
    // A drawer of one text device's device-font runs, kept in the holder;
    // null when none can be made. The device deletes it; when the renderer
    // goes first it deletes it and clears the holder.
    virtual GpuDeviceText* createDeviceText(GpuDeviceText*& holder) = 0;

    // A fill for the rectangle that follows; false when the renderer
    // refuses it, and no rectangle is emitted then.
    virtual bool fillRectangle(const GpuFill& fill, const RenderTransform& transform, const Scale9Mapping* scale9) = 0;
    virtual void emitRectangle(float xmin, float ymin, float xmax, float ymax) = 0;
    // A stroke width twips wide (at least a device pixel) for the outlines
    // and segments that follow; false when the renderer refuses it, and
    // nothing is emitted then.
    virtual bool beginStroke(const GpuFill& fill, float width, const RenderTransform& transform) = 0;
    virtual void emitFrame(float xmin, float ymin, float xmax, float ymax) = 0;
    virtual void emitSegment(float x0, float y0, float x1, float y1) = 0;

    // A scissor (pixels) inside the one in force, taken back by popScissor.
    virtual void pushScissor(const SRECT& pixels) = 0;
    virtual void popScissor() = 0;
    // Whether a clip that is no upright rectangle on the device can be a
    // stencil mask; without, it clips to its bounds.
    virtual bool clipMasksOn() const = 0;
    // The rectangle under the matrix clips what follows until popClipMask.
    virtual void pushClipMask(const SRECT& rect, const MATRIX& matrix) = 0;
    virtual void popClipMask() = 0;

    // Stencil levels: a level is begun with its scissor (pixels), the mask
    // drawn into it, its drawing closed for the content it clips, and
    // popped afterwards.
    virtual bool drawingIntoMask() const = 0;
    virtual int32_t maskDepth() const = 0;
    // Mask mode: what is drawn marks the stencil; kind (1, 0) for a mask
    // object, (0, 0) for a clip layer.
    virtual void setMaskMode(bool on, int32_t kind, int32_t subKind) = 0;
    virtual void beginMaskLevel(const SRECT& scissor) = 0;
    virtual void closeMaskLevel() = 0;
    virtual void popMaskLevel() = 0;

    // Blend groups: what is drawn from beginLayer on, inside the clip
    // (pixels), is composed as one picture onto what lay below at endLayer,
    // with the group's blend mode and colour transform (none when null).
    // False when no layer could be opened; endLayer then must not follow.
    virtual bool beginLayer(const SRECT& clip) = 0;
    virtual void endLayer(int32_t blendMode, const ColorTransform* transform) = 0;
    // The layers open now; the innermost one's tag is this count.
    virtual int32_t layerDepth() const = 0;

    // A cached object's surface: what is drawn from beginSurface on, inside
    // the clip (pixels), starts over transparency, the surface's rectangle
    // (pixels) filled with the background (0xFFRRGGBB, or 0 for none). At
    // endSurface the surface's rectangle becomes the kept picture, made
    // into kept when it holds none, and is composed as
    // drawKeptSurface composes it. False when no surface could be opened;
    // endSurface then must not follow. The caller deletes the kept
    // picture; when the renderer goes first it deletes it and clears kept.
    virtual bool beginSurface(const SRECT& clip, const SRECT& surface, uint32_t background) = 0;
    virtual void endSurface(const SRECT& surface, GpuSurface*& kept, const NodeList* filters,
                            const ColorTransform& transform) = 0;
    // The kept picture composed onto what lies below with its corner at the
    // surface's rectangle (pixels), through the filters in order when there
    // are any (reaching as far past it as they grow), then with the colour
    // transform. Filters the renderer cannot run leave it composed
    // unfiltered. False when it could not be drawn.
    virtual bool drawKeptSurface(GpuSurface& kept, const SRECT& surface, const NodeList* filters,
                                 const ColorTransform& transform) = 0;
    // Inside a surface, before endSurface: what is drawn of the surface's
    // rectangle (pixels) multiplied by the alpha of a mask's kept picture
    // composed at its own rectangle as drawKeptSurface composes it, and
    // cleared where the picture shows nothing. False when the picture
    // could not be composed: the surface is then cleared whole.
    virtual bool maskSurfaceBy(GpuSurface& mask, const SRECT& maskSurface, const NodeList* filters,
                               const ColorTransform& transform, const SRECT& surface) = 0;
    // A surface drawn in a space of its own, as a cache matrix draws one,
    // or a mask's, seen only through what it masks: what is drawn from
    // beginOwnSpaceSurface on lands in the surface's rectangle (pixels)
    // alone, whatever clips what lies below, over its background;
    // keepOwnSpaceSurface makes it the kept picture without composing it
    // (drawKeptSurface or maskSurfaceBy compose it at that rectangle), and
    // drawKeptSurfaceThrough composes the picture through
    // the placement (from twips, its pixels twenty each) with the colour
    // transform. False when no surface could be opened or nothing drawn.
    virtual bool beginOwnSpaceSurface(const SRECT& surface, uint32_t background) = 0;
    virtual void keepOwnSpaceSurface(const SRECT& surface, GpuSurface*& kept) = 0;
    virtual bool drawKeptSurfaceThrough(GpuSurface& kept, const MATRIX& placement,
                                        const ColorTransform& transform) = 0;
    // A picture kept by keepOwnSpaceSurface composed in perspective over a
    // convex polygon (device units, moved by offset onto the stage): a
    // point (x, y) of it shows the picture at the fractions u / w and v / w
    // of its width and height, (u, v, w) being (x, y, 0, 1) times the
    // mapping (4 x 4, by rows), with the colour transform. False when it
    // could not be drawn.
    virtual bool drawKeptSurfaceProjected(GpuSurface& kept, const Vector4* vertices, int32_t count, SPOINT offset,
                                          const float (&mapping)[16], const ColorTransform& transform) = 0;
};

} // namespace coreplayer
