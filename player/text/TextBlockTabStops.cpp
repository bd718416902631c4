/*
 * Answers the line breaker's questions about tab stops and decimal tokens, which arrive through
 * function pointers and are cast back to the objects here. Stops are held in pixels from the
 * block's start, while the breaker counts layout units from the line's start, so nextStop converts
 * between the two.
 */
#include "player/text/TextBlockTabStops.h"

#include <cmath>
#include <cstring>

#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "vm/core/CompatibilityFlags.h"
#include "vm/core/VmCore.h"

namespace coreplayer {
namespace {

constexpr double kDefaultTabInterval = 48.0;
constexpr double kPixel = fontengine::kLayoutUnit;
// Content from the version that gave a full tab a pixel keeps it.
constexpr uint8_t kTinyTabGetsPixelByteFlag = 0x08;

// Truncated after adding a half, as every length handed to the layout engine.
int32_t toLayoutUnits(double pixels) { return int32_t(pixels * kPixel + 0.5); }

bool nextStopCall(fontengine::TabStopSource* source, int32_t currentWidth, fontengine::TabStop* stop)
{
    return static_cast<TextBlockTabStops*>(source)->nextStop(currentWidth, stop);
}

bool tinyTabCall(fontengine::TabStopSource* source, int32_t)
{
    return static_cast<TextBlockTabStops*>(source)->fullTabGetsPixel();
}

bool decimalTokenCall(fontengine::DecimalTokenTest* test, int32_t offset, const uint16_t* token, int32_t length)
{
    return static_cast<TextBlockDecimalTokens*>(test)->startsWith(offset, token, length);
}

} // namespace

TextBlockTabStops::TextBlockTabStops(razuvez::VmCore* core, const TextBlockTabStop* stops, int32_t count,
                                     double lineOffset)
    : fontengine::TabStopSource{&nextStopCall, &tinyTabCall}
    , m_core(core)
    , m_stops(stops)
    , m_count(count)
    , m_lineOffset(lineOffset)
{
}

bool TextBlockTabStops::nextStop(int32_t currentWidth, fontengine::TabStop* stop) const
{
    const int32_t offset = toLayoutUnits(m_lineOffset);
    for (int32_t i = 0; i < m_count; ++i) {
        const int32_t position = toLayoutUnits(m_stops[i].position) - offset;
        // Strictly greater, so a tab standing exactly on a stop moves on to a later one. The first
        // match in array order wins, which makes it the nearest one only if the stops are in
        // ascending order.
        if (position > currentWidth) {
            *stop = fontengine::TabStop{position, m_stops[i].alignment, m_stops[i].token, m_stops[i].tokenLength};
            return true;
        }
    }
    const double reached = double(currentWidth) / kPixel + m_lineOffset;
    // Default stops lie on a grid counted from the block's start, not the line's. With a line
    // offset of 10 and a width of 50 pixels, 60 is reached, the next multiple of 48 is 96, and the
    // stop lies 86 pixels into the line.
    const double next = (std::floor(reached / kDefaultTabInterval) + 1) * kDefaultTabInterval;
    *stop = fontengine::TabStop{toLayoutUnits(next - m_lineOffset), fontengine::kTabStart, nullptr, 0};
    return true;
}

bool TextBlockTabStops::fullTabGetsPixel() const
{
    // Asked of the current context at each call, so the answer follows the content that is
    // running.
    return m_core->currentContextFlags()->hasByteFlag(kTinyTabGetsPixelByteFlag);
}

TextBlockDecimalTokens::TextBlockDecimalTokens(const uint16_t* text, int32_t length)
    : fontengine::DecimalTokenTest{&decimalTokenCall}
    , m_text(text)
    , m_length(length)
{
}

bool TextBlockDecimalTokens::startsWith(int32_t textOffset, const uint16_t* token, int32_t tokenLength) const
{
    // Subtracting the token's length, already known not to be negative, avoids the overflow that
    // adding it to the offset could cause. A token longer than the text makes the limit negative
    // and fails for every offset.
    if (!m_text || textOffset < 0 || tokenLength < 0 || textOffset > m_length - tokenLength)
        return false;
    return std::memcmp(m_text + textOffset, token, sizeof(uint16_t) * size_t(tokenLength)) == 0;
}

} // namespace coreplayer
