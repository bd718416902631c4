#pragma once

#include <cstdint>

// The compiled code of the text-lines demo movie
// (tools/swf/demo/text-lines.swfd), whose DoABC stub names this block: its
// document class TextLines, a Sprite that shows a text block's lines.

namespace razuvez {
struct CompiledAbcRecord;
}

namespace vyr {

// One paragraph of the block, in its font, ended by a paragraph separator
// (but the last) so that no line holds two fonts.
struct TextLinesRun {
    const char16_t* text;
    const char* fontName;
    // "device" or "embeddedCFF".
    const char* fontLookup;
    int32_t color;
};
inline constexpr int32_t kTextLinesRunCount = 4;
extern const TextLinesRun kTextLinesRuns[kTextLinesRunCount];
// Stage pixels.
inline constexpr double kTextLinesWidth = 300;
inline constexpr double kTextLinesFontSize = 20;

// The block's methods bound to their code; the record goes into the
// program's list of compiled blocks before a movie loads.
const razuvez::CompiledAbcRecord* bindTextLinesDemo();

} // namespace vyr
