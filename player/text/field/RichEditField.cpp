/*
 * Builds a rich text field from its edit-text record, or from a movie and a format, and answers
 * the basic questions about fonts, content version and scale that other field code asks. Both
 * constructors go through init, which settles owner, movie and player before anything that depends
 * on them, then reads the record's flags, limits and texts, and lastly its formats. The record
 * bytes are not kept in decoded form: each reader starts again at the first byte and must step
 * over fields in the stored order. The flags, the movie and the cached content version are shared
 * by nearly all of these methods.
 */
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/surface/CGBitmapSurface.h"
#include "player/text/glyph/TextRenderSettings.h"
#include "player/text/glyph/SGlyphfieldRenderer.h"
#include "player/text/field/RichEditField.h"
#include "player/core/legacy/LegacyVariables.h"

#include <cmath>
#include <cstring>

#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

// One twentieth in 16.16 fixed point, cut down from 3276.8, so a fixed scale by it falls slightly
// below 1/20.
constexpr int32_t kFixedTwentieth = 3276;
constexpr int32_t kFixedTwenty = 0x140000;
constexpr uint16_t kDefineFont = 10;
constexpr uint16_t kDefineFont4 = 91;
// Sizes taken from a record are negated heights in twips, and this default follows the same sign:
// 240 twips are 12 points.
constexpr int32_t kDefaultSize = -240;
constexpr const char* kDefaultFontName = "Times New Roman";
// An HTML field leaves out the two low style bits that kFontStyle lets through.
constexpr uint32_t kHtmlFontStyle = 0x40;
constexpr uint32_t kFontStyle = 0x43;

// Little-endian reads that give 0, and stop reading, past the end.
class RecordReader {
public:
    RecordReader(const uint8_t* data, int32_t length) : m_data(data), m_length(length) {}

    // A read that does not fit consumes nothing, returns 0 and ends the reader for good, so a
    // later shorter read cannot pick up bytes from the middle of a field. With 2 bytes left,
    // read(4) gives 0 and so does a following u8(). The value has 32 bits, so bytes must not
    // exceed 4; that holds for skip() too.
    uint32_t read(int32_t bytes)
    {
        if (m_ended || !m_data || m_length - m_at < bytes) {
            m_ended = true;
            return 0;
        }
        uint32_t value = 0;
        for (int32_t i = 0; i < bytes; ++i)
            value |= uint32_t(m_data[m_at + i]) << (8 * i);
        m_at += bytes;
        return value;
    }
    uint8_t u8() { return uint8_t(read(1)); }
    uint16_t u16() { return uint16_t(read(2)); }
    void skip(int32_t bytes) { read(bytes); }
    bool ended() const { return m_ended; }
    // The bytes up to a NUL; a string the data ends inside ends the reads.
    std::string string()
    {
        if (m_ended || !m_data)
            return {};
        // Finding the NUL within the remaining length first is what lets the std::string
        // constructor below run up to it without leaving the data.
        const void* nul = std::memchr(m_data + m_at, 0, size_t(m_length - m_at));
        if (!nul) {
            m_ended = true;
            return {};
        }
        std::string text(reinterpret_cast<const char*>(m_data + m_at));
        m_at += int32_t(text.size()) + 1;
        return text;
    }

private:
    const uint8_t* m_data;
    int32_t m_length;
    int32_t m_at = 0;
    bool m_ended = false;
};

bool playerUsesSwf8Rules(const CorePlayer* player) { return MATRIX::playerUsesFloat(player); }

} // namespace

RichEditField::RichEditField(SObject* owner)
{
    init(owner, nullptr, nullptr);
}

RichEditField::RichEditField(ScriptPlayer* movie, const ECharFormat& format)
{
    init(nullptr, movie, &format);
}

// Unbinds from the variable table, if one exists, so that it does not keep a pointer to a
// destroyed field. Passing false avoids creating a table merely to leave it.
RichEditField::~RichEditField()
{
    if (LegacyVariables* table = m_variablePath.empty() ? nullptr : variables(false))
        table->removeBoundField(m_variablePath, this);
    for (int32_t i = 0; i < m_lineCount; ++i) {
        m_lines[i]->release();
        delete m_lines[i];
    }
    // The array comes from the system allocator, unlike the lines in it, so it is not freed with
    // delete[].
    TVgc::systemFree(m_lines);
}

// The order matters: the version is resolved through the owner, movie and player, readRecord
// overrides the auto-size default set before it, and applyRecordFormats tests flags that
// readRecord has stored.
void RichEditField::init(SObject* owner, ScriptPlayer* movie, const ECharFormat* format)
{
    m_device.reset(EDevice::create(this));
    m_owner = owner;
    m_swfVersion = 0;
    const SCharacter* record = owner ? owner->character() : nullptr;
    // The movie that defined the character wins over the one passed in, because font ids and class
    // names in the record are looked up there.
    m_movie = record && record->movie ? record->movie : movie;
    m_player = owner ? owner->player() : movie ? movie->player() : nullptr;
    initDeviceMatrices(format);
    m_useDeviceMatrix = true;
    m_layoutRect.setEmpty();
    m_textLength = 0;
    m_autoSize = kAutoSizeNone;
    if (record && record->data)
        readRecord();
    m_textNeverSet = true;
    if (record) {
        m_layoutRect = record->bounds;
        m_fieldBounds = record->bounds;
    } else {
        m_layoutRect = m_fieldBounds = SRECT{0, 0, 0, 0};
    }
    m_drawnRect.setEmpty();
    m_scrollV = m_scrollH = 0;
    borderColor = 0xff000000;
    backgroundColor = 0xffffffff;
    if (format) {
        charFormat = *format;
        savedCharFormat = *format;
    } else {
        applyRecordFormats(charFormat, nullptr);
    }
    insertLine(0);
    m_autoSizeValid = false;
    // -1 marks both measurements as not yet taken; 0 would pass for a measured value.
    m_cachedTextWidth = m_cachedMaxLinePixels = -1;
    updateGlyphfield();
}

void RichEditField::initDeviceMatrices(const ECharFormat* format)
{
    if (!format) {
        MATRIX::setIdentity(m_deviceMatrix, m_player);
        MATRIX::setIdentity(m_inverseDeviceMatrix, m_player);
        return;
    }
    // A field made with a format scales twips to pixels by 1/20 and back by 20, in floats only if
    // both the content and the player follow the version 8 rules.
    if (contentSwfVersion() >= 8 && playerUsesSwf8Rules(m_player)) {
        MATRIX::setScaleFloat(m_deviceMatrix, 0.05f, 0.05f);
        MATRIX::setScaleFloat(m_inverseDeviceMatrix, 20, 20);
    } else {
        MATRIX::setScaleFixed(kFixedTwentieth, kFixedTwentieth, m_deviceMatrix);
        MATRIX::setScaleFixed(kFixedTwenty, kFixedTwenty, m_inverseDeviceMatrix);
    }
}

// On false the outputs stay untouched, so callers set them to null and 0 first and may ignore the
// result: a RecordReader over null data yields zeros. The pointer still belongs to the character.
bool RichEditField::recordData(const uint8_t*& data, int32_t& length) const
{
    const SCharacter* record = m_owner ? m_owner->character() : nullptr;
    if (!record || !record->data)
        return false;
    data = record->data;
    length = record->dataLength;
    return true;
}

// The font, colour and height are read again for the default format.
void RichEditField::readRecord()
{
    const uint8_t* data = nullptr;
    int32_t length = 0;
    recordData(data, length);
    RecordReader reader(data, length);
    m_flags = reader.u16();
    // A border implies a background, whatever the record's own bits say.
    if (m_flags & kBorder)
        m_flags |= kBackground;
    if (m_flags & kAutoSize)
        m_autoSize = kAutoSizeLeft;
    if (m_flags & kHasFont) {
        // Steps over the font id and the height, two bytes each.
        reader.skip(4);
    } else if ((m_flags & kHasFontClass) && m_movie && m_movie->runsScript3()) {
        reader.string();
        reader.skip(2);
    }
    if (m_flags & kHasTextColor)
        reader.skip(4);
    // 0 stands for a record that sets no limit.
    m_maxChars = (m_flags & kHasMaxLength) ? reader.u16() : 0;
    if (m_flags & kHasLayout) {
        // The alignment byte is consumed even when an HTML field ignores it, since the margins
        // follow it.
        const uint8_t align = reader.u8();
        if (!(m_flags & kHtml))
            paraFormat.align = align;
        paraFormat.leftMargin = reader.u16();
        paraFormat.rightMargin = reader.u16();
        paraFormat.indent = int16_t(reader.u16());
        paraFormat.leading = int16_t(reader.u16());
    }
    m_variableName = reader.string();
    m_hasInitialText = m_flags & kHasText;
    m_initialText = m_hasInitialText ? reader.string() : std::string();
}

void RichEditField::applyRecordFormats(ECharFormat& format, EParaFormat* paragraph)
{
    const uint8_t* data = nullptr;
    int32_t length = 0;
    recordData(data, length);
    RecordReader reader(data, length);
    const int32_t version = contentSwfVersion();
    format.setUrl(std::string(), false);
    format.setTarget(std::string());
    const uint16_t recordFlags = reader.u16();
    bool hasFont = false;
    bool hasClass = false;
    uint16_t fontId = 0;
    std::string className;
    if (recordFlags & kHasFont) {
        fontId = reader.u16();
        // The height is stored negated: 240 in the record becomes a size of -240.
        format.size = -int32_t(reader.u16());
        hasFont = true;
    } else if ((m_flags & kHasFontClass) && m_movie && m_movie->runsScript3()) {
        className = reader.string();
        format.size = -int32_t(reader.u16());
        hasClass = true;
    }
    uint32_t color = ECharFormat::kOpaqueBlack;
    if (recordFlags & kHasTextColor) {
        const uint32_t red = reader.u8();
        const uint32_t green = reader.u8();
        const uint32_t blue = reader.u8();
        const uint32_t alpha = reader.u8();
        // The record holds red, green, blue, alpha; the format wants alpha on top. Bytes 11 22 33
        // ff (hex) become 0xff112233.
        color = alpha << 24 | red << 16 | green << 8 | blue;
    }
    format.color = color;
    // Before version 8 the paragraph format is left alone even when the caller passes one.
    if (version >= 8) {
        if (m_flags & kHasMaxLength)
            reader.skip(2);
        if ((m_flags & kHasLayout) && paragraph) {
            paragraph->align = reader.u8();
            paragraph->leftMargin = reader.u16();
            paragraph->rightMargin = reader.u16();
            paragraph->indent = reader.u16();
            paragraph->leading = int16_t(reader.u16());
        }
    }
    // A font that is not found leaves the format's font name and style as they were, while the
    // size and colour read above stay. The default font is used only when the record names neither
    // an id nor a class.
    if (hasFont)
        applyRecordFont(format, m_movie ? m_movie->findCharacter(fontId) : nullptr);
    else if (hasClass)
        applyRecordFont(format, fontOfClass(className));
    else
        format.set(kDefaultFontName, kDefaultSize, 0, color, version);
}

const SCharacter* RichEditField::recordFont()
{
    const uint8_t* data = nullptr;
    int32_t length = 0;
    recordData(data, length);
    RecordReader reader(data, length);
    const uint16_t recordFlags = reader.u16();
    if (recordFlags & kHasFont) {
        const uint16_t fontId = reader.u16();
        // A record cut off before the id reads as id 0, so ended() is checked to keep that from
        // being looked up.
        return m_movie && !reader.ended() ? m_movie->findCharacter(fontId) : nullptr;
    }
    if ((recordFlags & kHasFontClass) && m_movie && m_movie->runsScript3())
        return fontOfClass(reader.string());
    return nullptr;
}

// An error raised while the class is resolved is dropped: the field keeps
// its font.
const SCharacter* RichEditField::fontOfClass(const std::string& className) const
{
    PlayerVmCore* core = m_player ? m_player->vmCore() : nullptr;
    if (!core || !m_movie || className.empty())
        return nullptr;
    return core->fontForClassName(&m_movie->scriptSide(), className.c_str());
}

// A font whose name cannot be read whole sets the player aborting and
// leaves the format's font.
void RichEditField::applyRecordFont(ECharFormat& format, const SCharacter* font)
{
    if (!font || font->kind != SCharacter::kFont || font->tagCode == kDefineFont4)
        return;
    const int32_t version = contentSwfVersion();
    const bool html = m_flags & kHtml;
    if (font->tagCode == kDefineFont) {
        const SCharacter::FontParts& parts = font->font;
        // The layout is a length byte, the name, then a flags byte. A name of 5 bytes needs 7 in
        // all, with the flags at index 6. The length byte is read only after the size check before
        // it.
        if (!parts.infoData || parts.infoDataLength < 1 || parts.infoDataLength < 2 + parts.infoData[0]) {
            if (m_player)
                m_player->setAborting(true);
            return;
        }
        const int32_t nameLength = parts.infoData[0];
        // strnlen ends the name at a NUL inside its counted length, or at that length if there is
        // none.
        const std::string name(reinterpret_cast<const char*>(parts.infoData + 1), strnlen(reinterpret_cast<const char*>(parts.infoData + 1), size_t(nameLength)));
        const uint8_t infoFlags = parts.infoData[1 + nameLength];
        // Bits 1 and 2 of the flags move down to style bits 0 and 1, so 0x04 gives 2. An HTML
        // field starts without them.
        uint32_t style = html ? 0 : uint32_t(infoFlags >> 1) & 3;
        if ((infoFlags & 0xf0) == 0x20)
            style |= ECharFormat::kLegacyBreakFont;
        format.setFont(name.c_str(), version);
        format.styleFlags = style;
        return;
    }
    const SCharacter::FontParts& parts = font->font;
    // Here the name's length is at index 2 and the name starts at index 3, so a 5-byte name needs
    // at least 8 bytes.
    if (!parts.body || parts.bodyLength < 3 || parts.bodyLength < 3 + parts.body[2]) {
        if (m_player)
            m_player->setAborting(true);
        return;
    }
    const int32_t nameLength = parts.body[2];
    const char* bytes = reinterpret_cast<const char*>(parts.body + 3);
    format.setFont(std::string(bytes, strnlen(bytes, size_t(nameLength))).c_str(), version);
    format.styleFlags = parts.fontFlags & (html ? kHtmlFontStyle : kFontStyle);
}

ScriptPlayer* RichEditField::ownerMovie() const { return m_movie; }

// Resolved once and cached, with 0 meaning not yet known. The record's movie is asked first, then
// the owner, then the player; with none of them the newest rules are cached too.
int32_t RichEditField::contentSwfVersion()
{
    if (m_swfVersion)
        return m_swfVersion;
    m_swfVersion = kNewestRules;
    const SCharacter* record = m_owner ? m_owner->character() : nullptr;
    if (record && record->movie)
        return m_swfVersion = record->movie->swfVersion();
    if (m_owner)
        return m_swfVersion = m_owner->getSwfVersion();
    if (!m_player)
        return kNewestRules;
    return m_swfVersion = m_player->currentSwfVersion();
}

// Older content scales in 16.16 fixed point; the whole value takes part, so
// that lengths of 32768 twips and more keep their sign.
int32_t RichEditField::twipsToDevice(int32_t value, bool vertical)
{
    if (value == 0)
        return 0;
    // Outline fields are laid out in twips, so nothing is scaled.
    if (usesOutlines())
        return value;
    // Only 1 to 65534 takes the fixed-point path; negative and larger values use floating point
    // even in older content. The paths round differently: at the initial 1/20 scale, 400 gives 400
    // * 3276 / 65536 = 19 here, but 20 below.
    if (value >= 1 && value <= 65534 && (contentSwfVersion() < 8 || !playerUsesSwf8Rules(m_player))) {
        // Converting a copy leaves the field's own matrix in the number form it was set in.
        MATRIX fixed = m_deviceMatrix;
        MATRIX::toFixed(fixed);
        const int64_t scale = vertical ? fixed.d : fixed.a;
        // The product can pass 32 bits, so it is formed in 64; the division then drops the
        // fraction.
        return int32_t(int64_t(value) * scale / 65536);
    }
    MATRIX floats = m_deviceMatrix;
    MATRIX::toFloat(floats);
    const double scale = vertical ? floats.fd() : floats.fa();
    return int32_t(std::lround(double(value) * scale));
}

} // namespace coreplayer
