#include "player/text/TextFormatRecord.h"

#include <cstring>

#include "player/core/player/CorePlayer.h"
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
    freeTabStops();
    setMask |= kTabStops;
    if (!values || count <= 0)
        return;
    if (count > kMaxTabStops)
        TVgc::GCHeap::failTooLarge();
    const size_t bytes = static_cast<size_t>(count) * sizeof(int32_t);
    m_tabStops = static_cast<int32_t*>(TVgc::FixedMalloc::instance()->alloc(bytes));
    std::memcpy(m_tabStops, values, bytes);
    m_tabStopCount = count;
}

} // namespace coreplayer
