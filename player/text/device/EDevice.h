#pragma once

// The device a text field measures its text with. Runs in the movie's
// embedded outline fonts are measured here from the font records; runs in
// device fonts go to the platform's subclass. Every measurement happens
// inside a begin/end bracket, which nests by count; the outermost begin
// fixes the mode.

#include <cstdint>
#include <vector>

#include "player/text/device/ECharFormat.h"

namespace coreplayer {

class DeviceField;
class FontKerning;
struct EChar;
struct SCharacter;

class EDevice {
public:
    enum Mode : int32_t { kIdle = 0, kDeviceFonts = 1, kEmbeddedOutlines = 2 };
    static constexpr uint16_t kNoGlyph = 0xffff;

    // The field is null for a device of something other than a text field,
    // which then measures in device fonts.
    explicit EDevice(DeviceField* field) : m_field(field) {}
    virtual ~EDevice() = default;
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
    // The platform's end of a bracket; the base only counts it down.
    virtual void endDraw() { end(); }
    Mode mode() const { return m_mode; }
    int32_t nesting() const { return m_nesting; }

    // The format the next measurements and metrics are for.
    virtual void selectFont(const ECharFormat& format, int32_t swfVersion);
    virtual void selectFontForMetrics(const ECharFormat& format, int32_t swfVersion) { selectFont(format, swfVersion); }
    const ECharFormat& selectedFormat() const { return m_format; }
    // Forgets what the GPU's device text drew last.
    virtual void invalidateGpuText() {}

    // The run's width in the field's units; next is the cell after the run,
    // null at the end of the text. The kerning of the last cell with next,
    // scaled to the size, goes to lastKerning when asked for.
    double measureRun(const EChar* chars, const EChar* next, int32_t count, int32_t* lastKerning, double x = 0);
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

protected:
    // Device fonts: the width of the run in device pixels, and the metrics
    // of the selected font.
    virtual double measureText(const EChar* chars, int32_t count, int32_t swfVersion) = 0;
    virtual void getFontMetrics(int32_t& ascent, int32_t& descent, int32_t& halfExtent) = 0;

private:
    struct FontTables;
    bool readFontTables(FontTables& out);
    const SCharacter* selectedFont(uint32_t& codeTableOffset);
    double measureEmbedded(const EChar* chars, const EChar* next, int32_t count, int32_t* lastKerning);
    void setAborting();
    int32_t swfVersion();

    DeviceField* m_field;
    ECharFormat m_format;
    bool m_fontLookedUp = false;
    const SCharacter* m_selectedFont = nullptr;
    uint32_t m_selectedOffset = 0;
    Mode m_mode = kIdle;
    int32_t m_nesting = 0;
};

} // namespace coreplayer
