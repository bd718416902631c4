#pragma once

// Running charstrings of a raw CFF table and recording what they draw.

#include <cstdint>
#include <string>
#include <vector>

#include "player/text/fontengine/FontEngineTestClient.h"
#include "player/text/fontengine/font/FontTableReader.h"
#include "player/text/fontengine/scaler/cff/CffFont.h"
#include "player/text/fontengine/scaler/cff/CharstringInterpreter.h"

namespace fontengine::test {

// The path as text in character-space units: "M x y", "L x y", "C x1 y1 x2
// y2 x3 y3", "Z".
class RecordedPath : public CharstringPath {
public:
    void moveTo(int32_t x, int32_t y) override { add("M", {x, y}); }
    void lineTo(int32_t x, int32_t y) override { add("L", {x, y}); }
    void curveTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) override
    {
        add("C", {x1, y1, x2, y2, x3, y3});
    }
    void closeOpenPath() override { elements.push_back("Z"); }

    std::vector<std::string> elements;
    // Every point as given, for comparisons with another engine's outline.
    std::vector<std::pair<char, std::vector<int32_t>>> raw;

private:
    void add(const char* op, std::vector<int32_t> values)
    {
        std::string text = op;
        for (int32_t v : values) {
            text += ' ';
            text += (v & 0xFFFF) ? std::to_string(v / 65536.0) : std::to_string(v >> 16);
        }
        elements.push_back(text);
        raw.emplace_back(op[0], std::move(values));
    }
};

// A CFF table opened over its bytes, ready to run its glyphs.
class CffRunner {
public:
    explicit CffRunner(std::vector<uint8_t> bytes, int64_t length = -1) : m_table(std::move(bytes))
    {
        reader = createMemoryTableReader(&client, &error, m_table.data(),
                                         length < 0 ? int64_t(m_table.size()) : length);
        font = openCffFont(&client, &error, CffStream(reader, &error));
    }
    ~CffRunner()
    {
        freeCffFont(font);
        reader->destroy();
    }

    struct Result {
        RecordedPath path;
        int32_t width = 0;
        uint64_t hStems = 0, vStems = 0;
        HintMask mask;
    };

    Result run(uint32_t glyph)
    {
        Result result;
        selectFontDict(font, glyph);
        CharstringBuffer buffer;
        if (openGlyphCharstring(font, glyph, buffer) == 0) {
            CharstringInterpreter interpreter(font, result.path);
            interpreter.run(buffer, &result.width);
            result.hStems = interpreter.horizontalStems().count();
            result.vStems = interpreter.verticalStems().count();
            result.mask = interpreter.hintMask();
            buffer.release();
        }
        return result;
    }

    TestClient client;
    int32_t error = 0;
    FontTableReader* reader = nullptr;
    CffFont* font = nullptr;

private:
    std::vector<uint8_t> m_table;
};

} // namespace fontengine::test
