#pragma once

// The device's text device: runs in device fonts are measured with the
// font engine's font of the selected face, characters the face lacks taken
// from the fallback fonts of the user's language, and drawn into the
// drawing context's surface as grey glyph images.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/uikit/UIFont.h"
#include "player/text/device/EDevice.h"

namespace fontengine {
struct FontObject;
}

namespace host {
class BitmapDrawingContext;
}

namespace coreplayer {
class CGBitmapSurface;
}

namespace vyr {

class CTDrawingContext;
class DeviceFaceCache;
class DeviceGlyphImages;

class CTEDevice final : public coreplayer::EDevice {
public:
    // The device shares the cache of the field's player, or, given one,
    // uses that (which outlives it).
    explicit CTEDevice(coreplayer::DeviceField* field, DeviceFaceCache* cache = nullptr);
    ~CTEDevice() override;

    void selectFont(const coreplayer::ECharFormat& format, int32_t swfVersion) override;
    void beginDraw(coreplayer::DrawingContext* context) override;
    void endDraw() override;
    // Later drawing stays inside the rectangle until the bracket ends.
    void setClip(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax) override;

    // The language whose fallback fonts serve characters the face lacks, as
    // the user's first preferred language: "zh-Hans" and "zh-Hant" are the
    // mainland and Taiwan forms.
    void setFallbackLanguage(const std::string& language);
    static std::string fallbackLanguageOf(const std::string& preferred);
    // The user's first preferred language, read once for the process.
    static const std::string& preferredLanguage();

    bool fontSelected() const { return m_fontSelected; }
    double pixelSize() const { return m_pixelSize; }
    const host::UIFont* face() const { return m_uiFont.get(); }
    fontengine::FontObject* engineFont() const { return m_engineFont; }

    // What a run was drawn as: one batch per stretch of characters in one
    // font, placed at the pen's whole pixel.
    struct Batch {
        fontengine::FontObject* font = nullptr;
        int32_t x = 0;
        std::vector<uint32_t> glyphs;
        std::vector<double> advances;
    };
    // The run laid out without drawing; the result is its width.
    int32_t layoutRun(const coreplayer::EChar* chars, int32_t count, int32_t swfVersion, std::vector<Batch>* batches);

    double measureText(const coreplayer::EChar* chars, int32_t count, int32_t swfVersion) override;
    // Of the height as well: ascender and the descender's size.
    double measureText(const coreplayer::EChar* chars, int32_t count, int32_t swfVersion, int32_t* height);

    void drawGlyphRun(int32_t antialiasFactor, const coreplayer::GlyphRunTransform& transform,
                      const coreplayer::DeviceGlyphRun& run, int32_t lineRotation, int32_t count,
                      const coreplayer::DeviceGlyphItem* items) override;
    // The GPU's scratch surface gets a run in the colour as given, outside
    // the bracket's clip.
    void drawTextInto(coreplayer::CGBitmapSurface& surface, const coreplayer::EChar* chars, int32_t count,
                      uint32_t argb, int32_t swfVersion, int32_t x, int32_t y) override;
    coreplayer::CGBitmapSurface* drawSurface() const override;
    // Pixels per pixel of a line's glyph run from its matrix of twips to
    // device units at the factor; 0 without a factor.
    static double glyphRunScale(int32_t antialiasFactor);

protected:
    void getFontMetrics(int32_t& ascent, int32_t& descent, int32_t& halfExtent) override;
    void drawText(const coreplayer::EChar* chars, int32_t count, uint32_t argb, int32_t swfVersion, int32_t x,
                  int32_t y) override;
    void fillRect(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax, uint32_t argb) override;
    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t argb) override;

private:
    struct Pen;
    host::BitmapDrawingContext* graphics() const;
    bool rendersOnGpu() const;
    fontengine::FontObject* fallbackFontFor(uint32_t codePoint);
    void drawBatch(host::BitmapDrawingContext& graphics, const Batch& batch);
    // The run in the colour with its pen at (x, y) of the graphics' space.
    void drawRunOn(host::BitmapDrawingContext& graphics, const coreplayer::EChar* chars, int32_t count, uint32_t argb,
                   int32_t swfVersion, int32_t x, int32_t y);
    void findEngineFont(int32_t style);

    DeviceFaceCache* m_sharedCache;
    DeviceFaceCache* m_cache;
    coreplayer::ECharFormat m_selected;
    std::shared_ptr<const host::UIFont> m_uiFont;
    fontengine::FontObject* m_engineFont = nullptr;
    CTDrawingContext* m_drawing = nullptr;
    double m_pixelSize = 0;
    bool m_fontSelected = false;
    bool m_stateSaved = false;
    std::string m_fallbackLanguage;
};

} // namespace vyr
