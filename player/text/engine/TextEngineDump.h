#pragma once

// The XML text that TextBlock.dump and TextLine.dump return: each line's
// glyphs with their fonts, sizes, positions, rotations and colours, its
// inline graphics, its embedded runs with their own line boxes, and its
// clusters with their caret and word-boundary flags. It is for comparing
// layouts; nothing reads it back.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fontengine {
struct FontObject;
struct LineRecording;
} // namespace fontengine

namespace coreplayer {

// One line as the dump sees it. Lengths in 1/2048 pixel.
struct TextLineDumpSource {
    const fontengine::LineRecording* engineLine = nullptr;
    int32_t ascent = 0;
    // As the line stores it: negative below the baseline.
    int32_t descent = 0;
    // Quarter turns, the line's rotation code.
    int32_t rotation = 0;
    // The index of the graphic element's holder among the line's children;
    // -1 when it has none or the lookup fails. Unset: -1.
    std::function<int32_t(void* graphicElement)> childIndexOfGraphic;
};

class TextEngineDumpWriter {
public:
    // The declaration and one line element.
    static std::string lineDocument(const TextLineDumpSource& line);
    // The declaration and a block element holding the lines in order; the
    // caller ends the list before the first line that is not VALID.
    static std::string blockDocument(const std::vector<TextLineDumpSource>& lines);

    // A length in 1/2048 pixel as its exact decimal value, 11 digits after
    // the point.
    static std::string fixed(int32_t units);
    // Degrees of a quarter-turn code.
    static int32_t degrees(int32_t rotation);
    // An attribute value with &, ", ' , < and > as character references.
    static std::string escaped(const std::string& value);

private:
    explicit TextEngineDumpWriter(const TextLineDumpSource& line) : m_line(line) {}

    void writeDeclaration();
    void writeLine(int32_t indent);
    void writeElements();
    void writeClusters();

    void open(const char* name);
    void close(const char* name);
    void startTag(const char* name);
    void endTag(bool empty);
    void attribute(const char* name, const std::string& value);
    void attribute(const char* name, int32_t value);
    void flag(const char* name, bool value);
    void writeFontAttributes(fontengine::FontObject* font);
    // A point of the current frame in the line's coordinates.
    void map(int32_t x, int32_t y, int32_t& outX, int32_t& outY) const;

    struct Sink;
    void glyph(fontengine::FontObject* font, uint32_t glyph, int32_t size, const uint8_t* area, int32_t x, int32_t y,
               int32_t rotation);
    void graphic(const uint8_t* area, int32_t x, int32_t y, int32_t rotation);
    void embeddedRunStart(int32_t x, int32_t y, int32_t rotation, int32_t ascent, int32_t descent);
    void embeddedRunEnd();
    void cluster(int32_t left, int32_t center, int32_t right, int32_t begin, int32_t end, int32_t wordLeft,
                 int32_t wordRight);

    const TextLineDumpSource& m_line;
    int32_t m_indent = 0;
    int32_t m_rotation = 0;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    // One level only: the frame outside the embedded run that started last.
    int32_t m_savedOriginX = 0;
    int32_t m_savedOriginY = 0;
    int32_t m_savedRotation = 0;
    std::string m_text;
};

} // namespace coreplayer
