#pragma once

// The character and paragraph properties of one text format and the mask
// of those that were given. It lives inside the native object of a script
// TextFormat (of either script engine), whose property handlers read and
// write its fields and bits; the owner is a collector object, which keeps
// the three texts alive, so stores into them go through the write barrier.

#include <cstdint>

namespace coreplayer {

class CorePlayer;
class StringRep16;

class TextFormatRecord {
public:
    // The bits of setMask.
    enum Given : uint32_t {
        kFont = 0x1,
        kSize = 0x2,
        kColor = 0x4,
        kBold = 0x8,
        kItalic = 0x10,
        kUnderline = 0x20,
        kUrl = 0x40,
        kTarget = 0x80,
        kAlign = 0x100,
        kLeftMargin = 0x200,
        kRightMargin = 0x400,
        kIndent = 0x800,
        kLeading = 0x1000,
        kBlockIndent = 0x2000,
        kTabStops = 0x4000,
        kBullet = 0x8000,
        kKerning = 0x20000,
        kLetterSpacing = 0x40000,
    };
    enum Align : int32_t { kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2, kAlignJustify = 3 };
    enum Display : int32_t { kDisplayBlock = 0, kDisplayInline = 1, kDisplayNone = 2 };
    // The longest tab-stop list; a longer one stops the process as a
    // too-large allocation.
    static constexpr int32_t kMaxTabStops = 0x3fffffff;

    // Nothing given, aligned left, displayed as a block, the texts the
    // player's empty string.
    explicit TextFormatRecord(CorePlayer* player);
    ~TextFormatRecord() { freeTabStops(); }
    TextFormatRecord(const TextFormatRecord&) = delete;
    TextFormatRecord& operator=(const TextFormatRecord&) = delete;

    // Copies the values (none for a null pointer or a count of 0 or less)
    // and marks the tab stops given either way; the caller keeps its buffer.
    void setTabStops(const int32_t* values, int32_t count);
    const int32_t* tabStops() const { return m_tabStops; }
    int32_t tabStopCount() const { return m_tabStopCount; }
    // The owner lets go of the list.
    void freeTabStops();

    // How many units of a font name are kept: those before the first double
    // quote, "<", ">", backslash, DEL or control character, at most 64, so
    // that a name never carries markup into the field's HTML.
    static uint32_t keptFontNameLength(const char16_t* units, uint32_t count);
    // A script number as a property of points: rounded to nearest,
    // saturating at the int range, 0 for NaN.
    static int32_t roundedInt(double value);

    // "left", "center", "right" or "justify" in any case sets the alignment;
    // any other text changes nothing. False then.
    bool setAlignByName(const char* text);

    void setFont(StringRep16* text);
    void setUrl(StringRep16* text);
    void setTarget(StringRep16* text);

    CorePlayer* player() const { return m_player; }
    StringRep16* font() const { return m_font; }
    StringRep16* url() const { return m_url; }
    StringRep16* target() const { return m_target; }

    int32_t size = 0;
    uint32_t color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int32_t align = kAlignLeft;
    int32_t leftMargin = 0;
    int32_t rightMargin = 0;
    int32_t indent = 0;
    int32_t blockIndent = 0;
    int32_t leading = 0;
    bool bullet = false;
    uint32_t setMask = 0;
    // Always holds a value; no mask bit.
    int32_t display = kDisplayBlock;
    bool kerning = false;
    double letterSpacing = 0.0;

private:
    int32_t* m_tabStops = nullptr;
    int32_t m_tabStopCount = 0;
    CorePlayer* m_player;
    StringRep16* m_font = nullptr;
    StringRep16* m_url = nullptr;
    StringRep16* m_target = nullptr;
};

} // namespace coreplayer
