#include "player/core/legacy/ConstantPool.h"

#include <cstring>

#include "player/core/player/CorePlayer.h"
#include "player/core/util/StringRep16.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

ConstantPool* ConstantPool::create(CorePlayer& player, const uint8_t* block, uint32_t length, uint32_t count)
{
    return new (player.gc(), TVgc::GC::ContainsPointers) ConstantPool(player, block, length, count);
}

ConstantPool::ConstantPool(CorePlayer& player, const uint8_t* block, uint32_t length, uint32_t count)
    : m_player(player), m_text(block, block + length)
{
    std::vector<uint32_t> offsets;
    uint32_t at = 0;
    while (offsets.size() < count && at < length) {
        const void* end = std::memchr(m_text.data() + at, 0, length - at);
        if (!end)
            break;
        offsets.push_back(at);
        at = uint32_t(static_cast<const char*>(end) - m_text.data()) + 1;
    }
    if (offsets.empty())
        return;
    TVgc::GC* gc = collector();
    auto* entries = static_cast<ScriptAtom*>(
        gc->allocate(offsets.size() * sizeof(ScriptAtom), TVgc::GC::ContainsPointers | TVgc::GC::Zero));
    for (size_t i = 0; i < offsets.size(); ++i)
        entries[i] = ScriptAtom::fromInt(int32_t(offsets[i]));
    TVgc::GC::writeBarrier(gc, this, &m_entries, entries);
    m_size = uint32_t(offsets.size());
}

int32_t ConstantPool::get(uint32_t index, ScriptAtom& out)
{
    if (index >= m_size) {
        out = ScriptAtom::undefined();
        return 0;
    }
    ScriptAtom& entry = m_entries[index];
    if (entry.kind() == ScriptAtom::kInteger) {
        const ScriptAtom text =
            ScriptAtom::fromUtf8(m_player, m_text.data() + entry.asInt(), m_player.currentSwfVersion());
        const ScriptAtom name = m_player.names().internRep16(text.asText());
        TVgc::GC::writeBarrier(collector(), m_entries, &entry.bits, reinterpret_cast<const void*>(name.bits));
    }
    out = entry;
    return 1;
}

} // namespace coreplayer
