/*
 * Turns laid-out text lines into XML by replaying each line's recording through callbacks that
 * append to one string. The static entry points make a writer per line; it emits the line box,
 * then replays the recording twice, first for glyphs, graphics and embedded runs, then for
 * clusters. Indent, rotation and origin are state shared by the callbacks: tags and coordinates
 * depend on them, so the start and end of an embedded run must come in pairs. Vertical positions
 * keep the engine's sign inside and are negated only when written.
 */
#include "player/text/engine/TextEngineDump.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "player/core/util/TextEncodings.h"
#include "player/display/SCharacter.h"
#include "player/text/FontEngineHost.h"
#include "player/text/engine/EngineUnitAttributes.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/FontSource.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/LineRecording.h"
#include "player/text/fontengine/layout/LineWalk.h"

namespace coreplayer {

namespace {

constexpr const char* kDeclaration = "<?xml version='1.0' encoding='UTF-8'?>";
// The built-in fallback font's record carries no name.
constexpr const char* kFallbackFontName = "Builtin-Notdef";
// Both the size of the stack buffer and the limit handed to the encoder, so the two cannot drift
// apart.
constexpr int32_t kFamilyNameBytes = 99;
constexpr uint8_t kFont4Bold = 0x01;
constexpr uint8_t kFont4Italic = 0x02;

// The font must not be null; the caller tests that first. A font without a source counts as
// embedded.
bool isDeviceFont(const fontengine::FontObject* font)
{
    return font->source && font->source->kind() == fontengine::FontSource::kDevice;
}

// A DefineFont4 body is its flags byte and a NUL-terminated name.
std::string nameOfRecord(const SCharacter& record)
{
    const uint8_t* body = record.font.body;
    const int32_t length = record.font.bodyLength;
    if (!body || length < 2)
        return {};
    // With a length of 6, the name is looked for in the 5 bytes after the flags. A NUL at the
    // fifth gives 4 characters; without a NUL all 5 are taken, so the read stays inside the body.
    const auto* name = reinterpret_cast<const char*>(body + 1);
    const void* end = std::memchr(name, 0, size_t(length - 1));
    return std::string(name, end ? static_cast<const char*>(end) - name : length - 1);
}

struct FamilyName {
    std::string utf8;
    bool bold = false;
    bool italic = false;
    // Tells a font that reported an empty name from one for which the callback did not run.
    bool found = false;
};

// The context is the caller's FamilyName. Each call overwrites it, so the last reported name would
// win.
int32_t reportFamilyName(const uint16_t* name, int32_t length, int32_t bold, int32_t italic, int32_t, void* context)
{
    auto& out = *static_cast<FamilyName*>(context);
    uint8_t bytes[kFamilyNameBytes];
    const int32_t written = encodeUtf16(reinterpret_cast<const char16_t*>(name), length, bytes, kFamilyNameBytes);
    out.utf8.assign(reinterpret_cast<const char*>(bytes), size_t(written));
    out.bold = bold != 0;
    out.italic = italic != 0;
    out.found = true;
    return 0;
}

} // namespace

// Derives from the engine's sink so that the pointer each callback receives can be cast back to
// reach the writer. The cast holds only for sinks made as this type, as both replays here do.
struct TextEngineDumpWriter::Sink : fontengine::LineSink {
    TextEngineDumpWriter* writer = nullptr;

    static TextEngineDumpWriter& of(fontengine::LineSink* sink) { return *static_cast<Sink*>(sink)->writer; }

    static void glyph(fontengine::LineSink* s, fontengine::FontObject* font, uint32_t glyph, int32_t size,
                      const uint8_t* area, int32_t x, int32_t y, int32_t rotation)
    {
        of(s).glyph(font, glyph, size, area, x, y, rotation);
    }
    static void inlineObject(fontengine::LineSink* s, uint32_t, const uint8_t* area, int32_t x, int32_t y,
                             int32_t rotation)
    {
        of(s).graphic(area, x, y, rotation);
    }
    static void groupBegin(fontengine::LineSink* s, int32_t, int32_t x, int32_t y, int32_t rotation, int32_t ascent,
                           int32_t descent)
    {
        of(s).embeddedRunStart(x, y, rotation, ascent, descent);
    }
    static void groupEnd(fontengine::LineSink* s) { of(s).embeddedRunEnd(); }
    static void atom(fontengine::LineSink* s, int32_t left, int32_t middle, int32_t right, int32_t begin, int32_t end,
                     int32_t wordLeft, int32_t wordRight, int32_t)
    {
        of(s).cluster(left, middle, right, begin, end, wordLeft, wordRight);
    }
};

std::string TextEngineDumpWriter::lineDocument(const TextLineDumpSource& line)
{
    TextEngineDumpWriter writer(line);
    writer.writeDeclaration();
    writer.writeLine(0);
    // The move is spelled out because a member is not moved implicitly on return; the text would
    // be copied.
    return std::move(writer.m_text);
}

std::string TextEngineDumpWriter::blockDocument(const std::vector<TextLineDumpSource>& lines)
{
    // The writer keeps a reference, so this empty line must outlive it. The block writer emits
    // only the declaration and its own tags and does not read the line.
    const TextLineDumpSource none;
    TextEngineDumpWriter block(none);
    block.writeDeclaration();
    block.open("block");
    for (const TextLineDumpSource& line : lines) {
        // A fresh writer for each line, since the line reference cannot be reseated and the frame
        // must start clean.
        TextEngineDumpWriter writer(line);
        writer.writeLine(1);
        block.m_text += writer.m_text;
    }
    block.close("block");
    return std::move(block.m_text);
}

std::string TextEngineDumpWriter::fixed(int32_t units)
{
    // Widened before negating: the lowest int32_t has no positive counterpart in 32 bits.
    const uint64_t magnitude = units < 0 ? uint64_t(-int64_t(units)) : uint64_t(units);
    // 1/2048 is 0.00048828125: eleven digits hold every fraction exactly.
    const uint64_t fraction = (magnitude % 2048) * 48828125ull;
    char text[40];
    // The sign is written apart from the whole part, which is 0 for small negatives. 3072 gives
    // 1.50000000000 and -1 gives -0.00048828125.
    std::snprintf(text, sizeof text, "%s%" PRIu64 ".%011" PRIu64, units < 0 ? "-" : "", magnitude / 2048, fraction);
    return text;
}

int32_t TextEngineDumpWriter::degrees(int32_t rotation)
{
    // Codes 0, 1, 2 and 3 give 0, 270, 180 and 90. The mask also folds codes outside that range:
    // -1 becomes 3, so 90.
    const int32_t r = rotation & 3;
    return r == 0 ? 0 : 360 - 90 * r;
}

// Font names come from movies and devices: left as they are, a quote or an
// ampersand would end the attribute or the document early.
std::string TextEngineDumpWriter::escaped(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    // Going byte by byte is sound for UTF-8, because the bytes of a multi-byte character are all
    // above the ASCII range and match no case.
    for (char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c; break;
        }
    }
    return out;
}

void TextEngineDumpWriter::writeDeclaration()
{
    m_text += kDeclaration;
    m_text += '\n';
}

void TextEngineDumpWriter::writeLine(int32_t indent)
{
    m_indent = indent;
    m_rotation = m_line.rotation & 3;
    m_originX = m_originY = 0;
    startTag("line");
    attribute("ascent", fixed(m_line.ascent));
    // Stored negative below the baseline, so the dump shows a positive descent.
    attribute("descent", fixed(-m_line.descent));
    attribute("rotation", degrees(m_rotation));
    endTag(false);
    ++m_indent;
    writeElements();
    writeClusters();
    --m_indent;
    close("line");
}

void TextEngineDumpWriter::writeElements()
{
    open("elements");
    ++m_indent;
    // A line without a recording still gets an empty pair of tags, which keeps the document's
    // shape the same.
    if (m_line.engineLine) {
        Sink sink;
        // Assigns only the base part, the callback table; the writer pointer is set separately and
        // must be there before the replay calls back.
        static_cast<fontengine::LineSink&>(sink) =
            fontengine::LineSink{&Sink::glyph, &Sink::inlineObject, &Sink::groupBegin, &Sink::groupEnd, nullptr, nullptr};
        sink.writer = this;
        fontengine::replayLine(m_line.engineLine, &sink);
    }
    --m_indent;
    close("elements");
}

void TextEngineDumpWriter::writeClusters()
{
    open("clusters");
    ++m_indent;
    if (m_line.engineLine) {
        // A second replay, because the text is only appended to: taking clusters in the first pass
        // would mix them in among the elements.
        Sink sink;
        static_cast<fontengine::LineSink&>(sink) =
            fontengine::LineSink{nullptr, nullptr, nullptr, nullptr, nullptr, &Sink::atom};
        sink.writer = this;
        fontengine::replayLine(m_line.engineLine, &sink);
    }
    --m_indent;
    close("clusters");
}

void TextEngineDumpWriter::open(const char* name)
{
    startTag(name);
    endTag(false);
}

// The indent must be back at the value it had when the element was opened, or the tags will not
// line up.
void TextEngineDumpWriter::close(const char* name)
{
    m_text.append(size_t(2 * m_indent), ' ');
    m_text += "</";
    m_text += name;
    m_text += ">\n";
}

// Leaves the tag unfinished: attributes may follow until endTag closes it.
void TextEngineDumpWriter::startTag(const char* name)
{
    m_text.append(size_t(2 * m_indent), ' ');
    m_text += '<';
    m_text += name;
}

void TextEngineDumpWriter::endTag(bool empty)
{
    m_text += empty ? "/>\n" : ">\n";
}

void TextEngineDumpWriter::attribute(const char* name, const std::string& value)
{
    m_text += ' ';
    m_text += name;
    m_text += "='";
    // Values stand between single quotes, so the escaping of the apostrophe matters here. Names
    // are written as given and must be valid already.
    m_text += escaped(value);
    m_text += '\'';
}

void TextEngineDumpWriter::attribute(const char* name, int32_t value) { attribute(name, std::to_string(value)); }

// A bool passed straight to attribute would choose the integer overload and print 1 or 0.
void TextEngineDumpWriter::flag(const char* name, bool value) { attribute(name, value ? "y" : "n"); }

// A null font, or one with neither a device source nor client data, is written as embedded with an
// empty name and no styles. A device font that reports no name differs only in isEmbedded.
void TextEngineDumpWriter::writeFontAttributes(fontengine::FontObject* font)
{
    std::string name;
    bool embedded = true, bold = false, italic = false;
    if (font && isDeviceFont(font)) {
        embedded = false;
        FamilyName family;
        int32_t error = 0;
        fontengine::enumerateFontNames(&error, font, fontengine::FontNameCallback{&reportFamilyName, &family});
        if (family.found) {
            name = family.utf8;
            bold = family.bold;
            italic = family.italic;
        }
    } else if (const auto* record = font ? static_cast<const SCharacter*>(font->clientData) : nullptr) {
        name = nameOfRecord(*record);
        if (name.empty())
            name = kFallbackFontName;
        // The style bits come from the record's own flags field, not from the flags byte that
        // nameOfRecord skips.
        bold = record->font.fontFlags & kFont4Bold;
        italic = record->font.fontFlags & kFont4Italic;
    }
    flag("isEmbedded", embedded);
    attribute("fontName", name);
    flag("isBold", bold);
    flag("isItalic", italic);
}

void TextEngineDumpWriter::map(int32_t x, int32_t y, int32_t& outX, int32_t& outY) const
{
    // One step is enough inside an embedded run too, because the run's origin and rotation were
    // already combined with the outer frame when it started.
    rotateByQuarterTurns(m_originX, m_originY, m_rotation, x, y, &outX, &outY);
}

void TextEngineDumpWriter::glyph(fontengine::FontObject* font, uint32_t glyph, int32_t size, const uint8_t* area,
                                 int32_t x, int32_t y, int32_t rotation)
{
    int32_t px = 0, py = 0;
    map(x, y, px, py);
    startTag("glyph");
    writeFontAttributes(font);
    attribute("gid", int32_t(glyph));
    attribute("pointSize", fixed(size));
    attribute("x", fixed(px));
    attribute("y", fixed(-py));
    attribute("rotation", degrees(fontengine::combineQuarterRotations(m_rotation, rotation)));
    char color[16];
    // The number sign, eight hex digits and the terminator take 10 of the 16 bytes.
    std::snprintf(color, sizeof color, "#%08X", EngineUnitAttributes::read(area).color);
    attribute("color", color);
    endTag(true);
}

void TextEngineDumpWriter::graphic(const uint8_t* area, int32_t x, int32_t y, int32_t rotation)
{
    void* element = EngineUnitAttributes::read(area).element;
    // The lookup is tested first because calling an empty std::function throws.
    const int32_t child = element && m_line.childIndexOfGraphic ? m_line.childIndexOfGraphic(element) : -1;
    int32_t px = 0, py = 0;
    map(x, y, px, py);
    startTag("graphic");
    attribute("child", child);
    attribute("x", fixed(px));
    attribute("y", fixed(-py));
    attribute("rotation", degrees(fontengine::combineQuarterRotations(m_rotation, rotation)));
    endTag(true);
}

void TextEngineDumpWriter::embeddedRunStart(int32_t x, int32_t y, int32_t rotation, int32_t ascent, int32_t descent)
{
    // Mapped while the outer frame is still in force; the result then becomes the origin for
    // everything inside the run.
    int32_t px = 0, py = 0;
    map(x, y, px, py);
    startTag("embeddedRun");
    attribute("x", fixed(px));
    attribute("y", fixed(-py));
    endTag(false);
    ++m_indent;
    m_savedOriginX = m_originX;
    m_savedOriginY = m_originY;
    m_savedRotation = m_rotation;
    // The origin takes the value before negation. Using the written y would flip the run's
    // contents.
    m_originX = px;
    m_originY = py;
    m_rotation = fontengine::combineQuarterRotations(m_rotation, rotation);
    startTag("line");
    attribute("ascent", fixed(ascent));
    attribute("descent", fixed(-descent));
    attribute("rotation", degrees(m_rotation));
    endTag(false);
    ++m_indent;
    open("elements");
    // Third step in: for an embeddedRun tag at indent 2, line is at 3, elements at 4 and the
    // glyphs at 5. embeddedRunEnd takes back the same three steps.
    ++m_indent;
}

void TextEngineDumpWriter::embeddedRunEnd()
{
    --m_indent;
    close("elements");
    --m_indent;
    close("line");
    m_originX = m_savedOriginX;
    m_originY = m_savedOriginY;
    m_rotation = m_savedRotation;
    --m_indent;
    close("embeddedRun");
}

// Cluster edges are written as the replay gives them, without map, so the line's rotation does not
// affect them.
void TextEngineDumpWriter::cluster(int32_t left, int32_t center, int32_t right, int32_t begin, int32_t end,
                                   int32_t wordLeft, int32_t wordRight)
{
    startTag("cluster");
    attribute("xLeft", fixed(left));
    attribute("xCenter", fixed(center));
    attribute("xRight", fixed(right));
    flag("cursorOnLeft", begin != 0);
    flag("cursorOnRight", end != 0);
    flag("wordBoundaryOnLeft", wordLeft != 0);
    flag("wordBoundaryOnRight", wordRight != 0);
    endTag(true);
}

} // namespace coreplayer
