#pragma once

#include <cstdint>

#include "player/text/fontengine/layout/LineBreaking.h"

namespace razuvez {
class VmCore;
}

namespace coreplayer {

// A tab stop of a text block as the text engine holds it, in pixels.
struct TextBlockTabStop {
    double position;
    int32_t alignment; // fontengine::TabAlignment
    const uint16_t* token;
    int32_t tokenLength;
};

// The line breaker's view of a text block's tab stops for one line, whose
// start lies lineOffset pixels into the block.
class TextBlockTabStops : public fontengine::TabStopSource {
public:
    TextBlockTabStops(razuvez::VmCore* core, const TextBlockTabStop* stops, int32_t count, double lineOffset);

    bool nextStop(int32_t currentWidth, fontengine::TabStop* stop) const;
    bool fullTabGetsPixel() const;

private:
    razuvez::VmCore* m_core;
    const TextBlockTabStop* m_stops;
    int32_t m_count;
    double m_lineOffset;
};

// Whether the block's text has a decimal token at an offset.
class TextBlockDecimalTokens : public fontengine::DecimalTokenTest {
public:
    TextBlockDecimalTokens(const uint16_t* text, int32_t length);

    bool startsWith(int32_t textOffset, const uint16_t* token, int32_t tokenLength) const;

private:
    const uint16_t* m_text;
    int32_t m_length;
};

} // namespace coreplayer
