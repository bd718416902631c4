#pragma once

// The device a text field measures its text with. Runs in the movie's
// embedded outline fonts are measured here from the font records; runs in
// device fonts go to the platform's subclass. Every measurement happens
// inside a begin/end bracket, which nests by count; the outermost begin
// fixes the mode.

#include <cstdint>
#include <string>
#include <vector>

#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"
#include "player/text/device/ECharFormat.h"

namespace coreplayer {

class CGBitmapSurface;
class DeviceField;
class DrawingContext;
class FontKerning;
class GpuDeviceText;
class GpuDrawing;
class RColor;
class RasterContext;
class SGlyphfieldRenderer;
struct DeviceGlyphItem;
struct DeviceGlyphRun;
struct EChar;
struct GlyphRunTransform;
struct EEdgeList;
struct SCharacter;

class EDevice {
public:
    enum Mode : int32_t { kIdle = 0, kDeviceFonts = 1, kEmbeddedOutlines = 2 };
    static constexpr uint16_t kNoGlyph = 0xffff;

    // The field is null for a device of something other than a text field,
    // which then measures in device fonts.
    explicit EDevice(DeviceField* field) : m_field(field) {}
    virtual ~EDevice();
    EDevice(const EDevice&) = delete;
    EDevice& operator=(const EDevice&) = delete;

    using Factory = EDevice* (*)(DeviceField* field);
    // The platform's factory of devices; null restores the device that
    // measures embedded fonts only and has no device fonts.
    static void installFactory(Factory factory);
    static EDevice* create(DeviceField* field);

    // 0 when b is 0; -a when b is -1, which integer division may not give.
    static int32_t divide(int32_t a, int32_t b);

    void begin();
    // True when this closed the outermost bracket; false outside any.
    bool end();
    // A bracket around drawing into a platform context; the base draws
    // device fonts nowhere and only counts it.
    virtual void beginDraw(DrawingContext*) { begin(); }
    // The platform's end of a bracket; the base only counts it down.
    virtual void endDraw() { end(); }
    // Device fonts drawn into a platform context stay inside the rectangle
    // until the bracket ends; the base draws them nowhere.
    virtual void setClip(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax) {}
    // The glyphs of a text-engine line's run at their positions, turned by
    // the line's and the run's quarter turns; the base draws them nowhere.
    virtual void drawGlyphRun(int32_t antialiasFactor, const GlyphRunTransform& transform, const DeviceGlyphRun& run,
                              int32_t lineRotation, int32_t count, const DeviceGlyphItem* items)
    {
    }
    Mode mode() const { return m_mode; }
    int32_t nesting() const { return m_nesting; }

    // The format the next measurements and metrics are for.
    virtual void selectFont(const ECharFormat& format, int32_t swfVersion);
    virtual void selectFontForMetrics(const ECharFormat& format, int32_t swfVersion) { selectFont(format, swfVersion); }
    const ECharFormat& selectedFormat() const { return m_format; }
    // The GPU's device text looks the font up again at the next run.
    void invalidateGpuText();

    // The run's width in the field's units; next is the cell after the run,
    // null at the end of the text. The kerning of the last cell with next,
    // scaled to the size, goes to lastKerning when asked for. With the
    // field's glyph renderer the run is measured as the renderer draws it
    // from the pen x: advances in fractions, fitted to the pixel grid as
    // the glyphs are placed.
    double measureRun(const EChar* chars, const EChar* next, int32_t count, int32_t* lastKerning,
                      SGlyphfieldRenderer* runContext = nullptr, double x = 0);
    // Characters the renderer draws no ink for keep their plain advance.
    static bool isBlank(uint16_t code);
    void getMetrics(int32_t& ascent, int32_t& descent, int32_t& halfExtent);

    // The embedded font of the format and where its code table starts; null
    // when the field's movie has none of that name, or its layout is broken
    // (the player is then aborting).
    const SCharacter* findEmbeddedFont(const ECharFormat& format, uint32_t& codeTableOffset);
    static uint16_t glyphIndexOf(const SCharacter& font, uint32_t codeTableOffset, uint16_t code);
    std::vector<uint16_t> mapGlyphs(const ECharFormat& format, const EChar* chars, int32_t count);
    bool useKerning() const { return kerningEnabled(); }
    virtual bool kerningEnabled() const { return m_format.styleFlags & ECharFormat::kKerning; }
    virtual int32_t letterSpacing() const { return m_format.letterSpacing; }
    virtual int32_t fontSize() const { return m_format.size; }

    DeviceField* field() const { return m_field; }

    // ---- Drawing for the software renderer (EDeviceDrawing.cpp) ----------------

    // Where drawing goes: runs into the display object's list, frames and
    // rectangles into the field's border list; fills are prepared for the
    // context when there is one. Nothing is drawn without a list.
    void setDrawTarget(EEdgeList* objectList, EEdgeList* borderList, RasterContext* context);
    // Runs of embedded fonts record their glyphs into the run context as
    // images instead of drawing their outlines; null draws outlines.
    void setGlyphRun(SGlyphfieldRenderer* run) { m_glyphRun = run; }
    // Applied to every colour drawn; the identity leaves them.
    void setDrawColorTransform(const ColorTransform& transform) { m_drawTransform = transform; }
    // The run's glyphs at the pen (x, y) in the field's units.
    void drawRun(const EChar* chars, const EChar* next, int32_t count, uint32_t argb, int32_t x, int32_t y);
    void fillRectangle(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax, uint32_t argb);
    // A segment one unit wide, an underline or a rule: through the GPU when
    // the field's player draws with one, else by the platform in device
    // fonts, else stroked into the display object's list (the border list
    // when asked).
    void drawSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t argb, bool useBorderEdges = false);
    void drawFrame(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax, uint32_t borderArgb, uint32_t backgroundArgb,
                   bool hasBorder, bool hasBackground);
    // The list's record of the colour, made when it has none; null for the
    // display object of a clipping layer, which paints no colour.
    RColor* colorRecord(uint32_t argb, EEdgeList& list);

    // ---- Drawing for the GPU renderer (EDeviceGpu.cpp) --------------------------
    // Rectangles and frames go to the GPU when the field's player draws with
    // one. In device fonts a clip waits until a line draws, which sets it.
    void pushGpuClip(const SRECT& rect);
    void popGpuClip();
    // A segment width units wide: an underline or a rule.
    void drawLineGpu(float width, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t argb);
    // The field's bounds in device pixels, which cut the boxes of device
    // text the GPU draws.
    void setDeviceBounds(const SRECT& bounds) { m_deviceBounds = bounds; }

    // ---- The run as device text takes it (EDeviceGpu.cpp) ----------------------
    // Before version 6 a byte text, a code past 255 two bytes with the high
    // one first; from 6 on UTF-8, an unpaired surrogate as U+FFFD.
    std::string runToText(const EChar* chars, int32_t count);
    static std::u16string runToUtf16(const EChar* chars, int32_t count);
    static bool runIsAscii(const EChar* chars, int32_t count);

protected:
    const ColorTransform& drawColorTransform() const { return m_drawTransform; }
    // Of the display list the field is shown on; 1 without one.
    int32_t antialiasFactor() const;

    // Device fonts drawn by the platform, in device pixels.
    virtual void drawText(const EChar* chars, int32_t count, uint32_t argb, int32_t swfVersion, int32_t x, int32_t y) = 0;
    // The run in exactly that colour into another surface, its pen at (x,
    // y) of it, for the GPU to keep; the base draws it nowhere.
    virtual void drawTextInto(CGBitmapSurface& surface, const EChar* chars, int32_t count, uint32_t argb,
                              int32_t swfVersion, int32_t x, int32_t y)
    {
    }
    // The surface of the drawing bracket, null outside one or without a
    // platform.
    virtual CGBitmapSurface* drawSurface() const { return nullptr; }
    virtual void fillRect(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax, uint32_t argb) = 0;
    virtual void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t argb) = 0;

    // Device fonts: the width of the run in device pixels, and the metrics
    // of the selected font.
    virtual double measureText(const EChar* chars, int32_t count, int32_t swfVersion) = 0;
    virtual void getFontMetrics(int32_t& ascent, int32_t& descent, int32_t& halfExtent) = 0;

private:
    // What measuring and drawing read of a font: where its metrics and
    // advances lie.
    struct FontTables {
        const SCharacter* font = nullptr;
        uint32_t codeTableOffset = 0;
        // Ascent, descent and leading, then the advances.
        int64_t metricsAt = 0;
    };
    bool readFontTables(FontTables& out);
    const SCharacter* selectedFont(uint32_t& codeTableOffset);
    double measureEmbedded(const EChar* chars, const EChar* next, int32_t count, int32_t* lastKerning,
                           SGlyphfieldRenderer* runContext, double x);
    // The advance w of the glyph at the pen as the renderer fits it: under
    // pixel grid fitting, for a glyph with ink, scaled by its placement's
    // advance factors and moved by its fraction inside the image.
    static double fittedAdvance(SGlyphfieldRenderer& run, const SCharacter& font, uint16_t glyph, uint16_t code,
                                int32_t sizeTwips, double w, double penX, double penY);
    // The run's glyphs recorded into the glyph renderer's run.
    void recordRun(const SCharacter& font, const FontTables& tables, const EChar* chars, const EChar* next,
                   int32_t count, uint32_t argb, int32_t x, int32_t y);
    void setAborting();
    int32_t swfVersion();
    SRECT runClip() const;
    // False when the glyph's outline is malformed (the player then aborts).
    bool drawGlyph(const SCharacter& font, uint16_t glyph, const MATRIX& matrix, RColor* color, const SRECT& clip);
    // The glyph's mesh, made once and kept on the font, in the colour under
    // the field's colour transform.
    bool drawGlyphGpu(GpuDrawing& gpu, const SCharacter& font, uint16_t glyph, const MATRIX& matrix, uint32_t argb);

    GpuDrawing* gpuDrawing() const;
    // Device units from the field's units: the field's matrix for outlines,
    // the anti-aliasing factor for device pixels.
    MATRIX gpuMatrix() const;
    class GpuRun;
    // A device-font run through the GPU's device text, onto the bracket's
    // surface.
    void drawTextGpu(GpuDrawing& gpu, const EChar* chars, int32_t count, uint32_t argb, int32_t x, int32_t y);
    bool fillRectangleGpu(GpuDrawing& gpu, float xmin, float ymin, float xmax, float ymax, uint32_t argb);
    void drawFrameGpu(GpuDrawing& gpu, const SRECT& rect, uint32_t borderArgb, uint32_t backgroundArgb, bool hasBorder,
                      bool hasBackground);

    DeviceField* m_field;
    ECharFormat m_format;
    bool m_fontLookedUp = false;
    const SCharacter* m_selectedFont = nullptr;
    uint32_t m_selectedOffset = 0;
    Mode m_mode = kIdle;
    int32_t m_nesting = 0;
    EEdgeList* m_objectList = nullptr;
    EEdgeList* m_borderList = nullptr;
    RasterContext* m_context = nullptr;
    SGlyphfieldRenderer* m_glyphRun = nullptr;
    ColorTransform m_drawTransform;
    // What popGpuClip takes back; the clip device-font lines set.
    bool m_maskPushed = false;
    bool m_scissorSet = false;
    SRECT m_pendingClip;
    SRECT m_deviceBounds;
    // Made at the first device-font run the GPU draws; the renderer clears
    // it when it deletes the drawer first.
    GpuDeviceText* m_gpuText = nullptr;
};

} // namespace coreplayer
