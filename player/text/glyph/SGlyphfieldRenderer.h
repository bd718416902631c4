#pragma once

// The run context of one text object drawing its embedded-font glyphs with
// the distance-field renderer: the object's device matrix as floats, its
// scales and angle, and the run its recorded glyphs go to, each glyph's
// image taken from the process's renderer as it is recorded and held by
// the run until the run is cleared.

#include <cstdint>
#include <memory>

#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"
#include "player/render/raster/GlyphRunList.h"
#include "player/text/glyph/GlyphRecordRules.h"
#include "player/text/glyph/Glyphfield.h"

namespace coreplayer {

class CSMFontRecord;
struct CSMEntry;
class CSMTable;
struct SCharacter;

// What an object tells of itself for its glyphs' settings.
struct GlyphRunSetup {
    // Twips of the object to device units at the anti-aliasing factor.
    MATRIX matrix;
    int32_t antialiasFactor = 1;
    int32_t currentSwfVersion = 0;
    int32_t movieSwfVersion = 0;
    // The object's effective grid fit, thickness and sharpness.
    int32_t gridFit = 1;
    float thickness = 0;
    float sharpness = 0;
    // The movie's own table, null without one; its override set.
    const CSMTable* movieTable = nullptr;
    bool overrideSet = false;
};

// A glyph the font engine rasterises: its id at its position in 1/2048
// pixel of the line, y upwards.
struct DeviceGlyph {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t glyph = 0;
};

// Where device glyphs go: the line's pixels to device pixels (y down), and
// the em at the glyphs' size, slant and turn through the same map (pixels
// per em, y down).
struct DeviceGlyphPlacement {
    float a = 1, b = 0, c = 0, d = 1;
    float tx = 0, ty = 0;
    float emA = 0, emB = 0, emC = 0, emD = 0;
    // Pens on whole pixels across a map that turns or skews.
    bool wholePixelX = false;
    // Pens on whole pixel rows.
    bool wholePixelY = false;
};

class SGlyphfieldRenderer {
public:
    explicit SGlyphfieldRenderer(Glyphfield& renderer) : m_renderer(renderer) {}
    ~SGlyphfieldRenderer();
    SGlyphfieldRenderer(const SGlyphfieldRenderer&) = delete;
    SGlyphfieldRenderer& operator=(const SGlyphfieldRenderer&) = delete;

    void setup(const GlyphRunSetup& setup);
    // A new, empty run; false when it cannot be had.
    bool beginRun();
    // The glyph of the font at the pen (twips of the object, y down, on the
    // baseline), its size in twips; skipped when it has no image. An
    // unreadable font stops the running script of its movie. A DefineFont4
    // font keeps the font engine's face of its data from its first glyph.
    void recordGlyph(const SCharacter& font, uint16_t glyphIndex, uint32_t argb, int32_t sizeTwips, float x, float y);
    // The glyph cached and placed at the pen as recordGlyph would place it,
    // with no run needed and nothing recorded; false when it has no
    // outline or its font cannot be read.
    bool placeGlyph(const SCharacter& font, uint16_t glyphIndex, int32_t sizeTwips, float x, float y,
                    GlyphPlacementValues& values);
    // The font's identity for the caches; 0 when its data cannot be read
    // (its movie's script is then stopped).
    uint32_t fontIdentityOf(const SCharacter& font);
    int32_t gridFit() const { return m_setup.gridFit; }
    // The glyphs of a DefineFont4 font as the font engine's own grey images,
    // pens on quarter pixels; the images are cached by the renderer.
    void drawDeviceGlyphs(const SCharacter& font, const DeviceGlyph* glyphs, int32_t count,
                          const DeviceGlyphPlacement& placement, uint32_t argb);
    // The run so far, to be owned by a fill, and the device pixels its
    // glyphs cover; the context has no run afterwards. The renderer gives
    // the run's images back when the run is cleared.
    std::unique_ptr<GlyphRunList> takeRun(SRECT& pixels);

    float xScale() const { return m_xScale; }
    float yScale() const { return m_yScale; }
    float angle() const { return m_angle; }

private:
    bool settleFont(const SCharacter& font);
    bool settleIdentity(const SCharacter& font);
    void appendImage(GlyphImage* image, int32_t left, int32_t top, uint32_t argb, const GlyphRunSettings& settings);
    // The character the font gives the glyph, 0 when it cannot tell.
    uint32_t characterOf(const SCharacter& font, uint16_t glyph);
    // The rasterizer's order for the glyph at the pen, its cutoffs those of
    // the glyph's colour.
    GlyphImageOrder orderFor(const SCharacter& font, uint16_t glyphIndex, uint32_t argb, int32_t sizeTwips, float x,
                             float y, GlyphRecordInputs& inputs, CSMEntry& cutoffs);
    GlyphImageResult imageOf(const SCharacter& font, uint16_t glyphIndex, const GlyphRecordInputs& inputs,
                             GlyphImageOrder& order);

    Glyphfield& m_renderer;
    GlyphRunSetup m_setup;
    float m_a = 1, m_b = 0, m_c = 0, m_d = 1, m_tx = 0, m_ty = 0;
    float m_xScale = 1;
    float m_yScale = 1;
    float m_angle = 0;
    std::unique_ptr<GlyphRunList> m_run;
    SRECT m_pixels;
    const SCharacter* m_fontIdentityOf = nullptr;
    uint32_t m_fontIdentity = 0;
    const SCharacter* m_csmRecordOf = nullptr;
    const CSMFontRecord* m_csmRecord = nullptr;
};

} // namespace coreplayer
