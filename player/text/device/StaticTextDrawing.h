#pragma once

// A static text's glyphs drawn for the software renderer: outlines become
// edges in the records' colours under the node's colour transform; text
// that asks for advanced anti-aliasing, while nothing up its chain masks or
// clips with it, has its glyphs up to 256 pixels high drawn as images of the
// glyph renderer in one glyph-run fill above the outlines; glyphs a text
// snapshot selected lie over rectangles in its colour. On the GPU the
// outlines are glyph meshes and the images go to the renderer's atlas. Malformed records
// or glyph outlines stop the player; glyphs of a missing font or of one
// without outlines are skipped.

#include <cstdint>
#include <memory>

#include "player/geom/Matrix.h"

namespace coreplayer {

class CorePlayer;
class DisplayList;
class GpuDrawing;
class RColor;
class RasterContext;
class SGlyphfieldRenderer;
class SObject;
class StaticTextRecords;
class TextRenderSettings;
struct REdge;
struct RenderTransform;
struct SCharacter;
struct TextSelection;

class StaticTextDrawing {
public:
    // The builder the display layer calls for static text nodes.
    static void build(SObject& node, RasterContext* context, const RenderTransform& transform, bool geometryOnly,
                      GpuDrawing* gpu, REdge*& edges, RColor*& fills);

    ~StaticTextDrawing();
    StaticTextDrawing(const StaticTextDrawing&) = delete;
    StaticTextDrawing& operator=(const StaticTextDrawing&) = delete;

private:
    StaticTextDrawing(SObject& node, RasterContext* context, const RenderTransform& transform, bool geometryOnly,
                      GpuDrawing* gpu, REdge*& edges, RColor*& fills);

    // False when the records or an outline are malformed.
    bool drawRecords();
    bool drawGlyphs(StaticTextRecords& records, const SCharacter* font, int32_t count, int32_t height);
    bool drawGlyph(const SCharacter& font, uint32_t glyph, int32_t height);
    MATRIX glyphScale(const SCharacter& font, int32_t height) const;
    // The colour of glyph outlines of the current colour; null for a
    // clipping layer's, which all share one clip colour.
    RColor* outlineColor();
    RColor* newFill();
    // Selected glyphs of a font that tells their boxes are drawn over a
    // rectangle in the selection's colour.
    void prepareHighlight();
    void highlightGlyph(const SCharacter& font, uint32_t glyph, int32_t height);
    bool asksForAdvancedAntiAliasing(const TextRenderSettings* settings, int32_t movieVersion) const;
    std::unique_ptr<SGlyphfieldRenderer> advancedRun();

    SObject& m_node;
    CorePlayer& m_player;
    DisplayList* m_list;
    RasterContext* m_context;
    const RenderTransform& m_transform;
    bool m_geometryOnly;
    GpuDrawing* m_gpu;
    REdge*& m_edges;
    RColor*& m_fills;
    int32_t m_factor = 1;
    MATRIX m_textToDevice;
    std::unique_ptr<SGlyphfieldRenderer> m_glyphRun;
    RColor* m_clipColor = nullptr;
    RColor* m_color = nullptr;
    const TextSelection* m_selection = nullptr;
    RColor* m_highlight = nullptr;
    // The glyph's place among the text's glyphs, as the selection counts.
    int32_t m_glyphNumber = 0;
    // 0xAARRGGBB as the records give it; m_color is made for it on use.
    uint32_t m_argb = 0;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_nextDepth = 1;
};

} // namespace coreplayer
