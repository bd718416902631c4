/*
 * Fills a text format from script values and owns its tab-stop array. Names and numbers are first
 * brought into range by the static helpers, while alignment and tab stops set their own mask bits
 * as they are stored. The three text setters leave setMask alone, so their caller marks kFont,
 * kUrl or kTarget.
 */
#include "player/text/TextFormatRecord.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "player/core/player/CorePlayer.h"
#include "player/core/util/CStrings.h"
#include "vm/gc/FixedMalloc.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

TextFormatRecord::TextFormatRecord(CorePlayer* player) : m_player(player)
{
    StringRep16* empty = player->emptyString();
    setFont(empty);
    setUrl(empty);
    setTarget(empty);
}

uint32_t TextFormatRecord::keptFontNameLength(const char16_t* units, uint32_t count)
{
    constexpr uint32_t kMaxFontNameUnits = 64;
    const uint32_t limit = count < kMaxFontNameUnits ? count : kMaxFontNameUnits;
    for (uint32_t i = 0; i < limit; ++i) {
        const char16_t unit = units[i];
        // The scan stops at the first refused unit instead of skipping it: "Arial<b" keeps 5
        // units, and a leading quote keeps none.
        if (unit < 0x20 || unit == 0x7f || unit == u'"' || unit == u'<' || unit == u'>' || unit == u'\\')
            return i;
    }
    return limit;
}

int32_t TextFormatRecord::roundedInt(double value)
{
    if (std::isnan(value))
        return 0;
    // Under the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value);
    // Both limits are tested before the cast, since converting an out-of-range double to an
    // integer is undefined. Infinities end here too.
    if (rounded <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (rounded >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}

bool TextFormatRecord::setAlignByName(const char* text)
{
    const std::pair<const char*, int32_t> names[] = {
        {"left", kAlignLeft}, {"center", kAlignCenter}, {"right", kAlignRight}, {"justify", kAlignJustify}};
    for (const auto& [name, value] : names) {
        if (text && equalsNoCase(text, name)) {
            align = value;
            setMask |= kAlign;
            return true;
        }
    }
    return false;
}

void TextFormatRecord::setFont(StringRep16* text)
{
    TVgc::GC::writeBarrierAtSlot(&m_font, text);
}

void TextFormatRecord::setUrl(StringRep16* text)
{
    TVgc::GC::writeBarrierAtSlot(&m_url, text);
}

void TextFormatRecord::setTarget(StringRep16* text)
{
    TVgc::GC::writeBarrierAtSlot(&m_target, text);
}

void TextFormatRecord::freeTabStops()
{
    if (m_tabStops)
        TVgc::FixedMalloc::instance()->free(m_tabStops);
    m_tabStops = nullptr;
    m_tabStopCount = 0;
}

void TextFormatRecord::setTabStops(const int32_t* values, int32_t count)
{
    // The old list goes before the copy, so values must not point into this record's own
    // tabStops().
    freeTabStops();
    setMask |= kTabStops;
    if (!values || count <= 0)
        return;
    // At the limit the size is 0x3fffffff x 4 = 0xfffffffc bytes, which still fits 32 bits.
    if (count > kMaxTabStops)
        TVgc::GCHeap::failTooLarge();
    const size_t bytes = static_cast<size_t>(count) * sizeof(int32_t);
    m_tabStops = static_cast<int32_t*>(TVgc::FixedMalloc::instance()->alloc(bytes));
    std::memcpy(m_tabStops, values, bytes);
    m_tabStopCount = count;
}

} // namespace coreplayer
