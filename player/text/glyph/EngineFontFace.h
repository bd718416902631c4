#pragma once

// The font engine's face of a DefineFont4 record's font data and its glyph
// scaler, kept on the record from the first glyph asked for. Callers hold
// the renderer lock, so players on several threads never share a face's
// outline buffer at once.

#include <cstdint>
#include <vector>

#include "player/display/CharacterFontFace.h"
#include "player/geom/Matrix.h"
#include "player/text/fontengine/font/FontEngineClientCallbacks.h"
#include "player/text/fontengine/scaler/GlyphBitmap.h"
#include "player/text/fontengine/scaler/GlyphOutline.h"
#include "player/text/fontengine/scaler/GlyphTransform.h"

namespace fontengine {
class FontSource;
struct FontObject;
struct GlyphScaler;
} // namespace fontengine

namespace coreplayer {

class CorePlayer;
class DisplayList;
class GpuPathSink;
class RColor;
struct REdge;
struct SCharacter;

class EngineFontFace final : public CharacterFontFace {
public:
    // The record's face, made on first use; null when the record has no
    // font data or the engine cannot read it.
    static EngineFontFace* of(const SCharacter& font);
    ~EngineFontFace() override;
    EngineFontFace(const EngineFontFace&) = delete;
    EngineFontFace& operator=(const EngineFontFace&) = delete;

    // The lowest character the face's character map gives the glyph, 0 for
    // none; the map is walked once, over the planes that hold scripts.
    uint32_t characterOf(uint32_t glyph);
    static constexpr uint32_t kNoGlyph = 0xffff;
    // The glyph the face's character map gives the code; kNoGlyph for none.
    uint32_t glyphForCode(uint32_t code);
    // The engine's font of the face, for its metrics.
    const fontengine::FontObject* font() const { return m_font; }
    // An italic record over an upright face is sheared by the renderer.
    bool needsOblique() const;
    // The glyph's outline through the 16.16 transform (pixels per em, y up,
    // c the shear), hinted or not; null when the engine reports an error.
    // Valid until the next load.
    const fontengine::GlyphOutline* loadOutline(uint32_t glyph, int32_t transformA, int32_t transformC,
                                                int32_t transformD, bool hinted);

    // The unhinted outline at 1024 pixels per em with y down, which
    // drawGlyph reads; null when the engine reports an error. Valid until
    // the next load.
    const fontengine::GlyphOutline* loadGlyphOutline(uint32_t glyph);
    // The glyph's outline as edges filled with fill, pushed onto edges: the
    // outline of loadGlyphOutline in twips (20480 to the em) through
    // matrix. False when the engine reports an error.
    bool drawGlyph(CorePlayer* player, DisplayList* list, REdge** edges, RColor* fill, uint32_t glyph,
                   const MATRIX& matrix);
    // The same outline in twips as a path into the sink, each subpath
    // closed. False when the engine reports an error.
    bool drawGlyphPath(uint32_t glyph, GpuPathSink& sink);

    // The glyph's grey coverage through the 16.16 map of the em (pixels per
    // em, device y downwards: x = a u + c v, y = b u + d v), unhinted, rows
    // from the top, its left and top from the pen's pixel. False when the
    // engine reports an error; the caller gives the pixels back with
    // releaseBitmap either way.
    bool renderBitmap(uint32_t glyph, int32_t a, int32_t b, int32_t c, int32_t d, fontengine::GlyphBitmap& bitmap);
    void releaseBitmap(fontengine::GlyphBitmap& bitmap);

private:
    EngineFontFace() = default;
    bool open(const SCharacter& font);
    void mapCharacters();
    const fontengine::GlyphOutline* loadTransformed(uint32_t glyph, const fontengine::GlyphTransform& transform,
                                                    bool hinted);

    fontengine::FontEngineClientCallbacks m_client{};
    fontengine::FontSource* m_source = nullptr;
    fontengine::FontObject* m_font = nullptr;
    fontengine::GlyphScaler* m_scaler = nullptr;
    fontengine::GlyphOutline m_outline;
    std::vector<uint32_t> m_characters;
    bool m_charactersMapped = false;
};

} // namespace coreplayer
