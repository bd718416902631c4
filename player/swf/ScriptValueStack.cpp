/*
 * Holds script values in one system-allocated block that the collector scans as a root. push and
 * reserve take cells through ensureSpace, which may move the block, so a reference from at or
 * fromTop does not outlive a growth. pop and release write undefined back, so that free cells keep
 * no object alive.
 */
#include "player/swf/ScriptValueStack.h"

#include <algorithm>
#include <cstring>

#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

uint64_t* blockOf(ScriptAtom* cells)
{
    return cells ? reinterpret_cast<uint64_t*>(cells) - 2 : nullptr;
}

} // namespace

ScriptValueStack::ScriptValueStack(TVgc::GC* gc) : GCRoot(gc, nullptr, 0) {}

ScriptValueStack::~ScriptValueStack()
{
    // The root goes first, since its range still covers the cells freed next.
    destroy();
    TVgc::systemFree(blockOf(m_cells));
}

void ScriptValueStack::ensureSpace(int64_t count)
{
    const int64_t needed = int64_t(m_used) + count;
    if (needed <= m_capacity)
        return;
    int64_t capacity = int64_t(m_capacity) * 2;
    // From 0 cells a push gives 128 and a full 128 gives 256; when 300 are needed at 128, doubling
    // falls short and the capacity becomes exactly 300.
    if (capacity < needed)
        capacity = std::max(needed, kFirstCapacity);
    if (capacity > kMaxCapacity)
        TVgc::GCHeap::failTooLarge();
    const size_t bytes = size_t(kHeaderWords + capacity) * sizeof(uint64_t);
    auto* block = static_cast<uint64_t*>(TVgc::systemAlloc(bytes));
    block[0] = sizeof(ScriptAtom);
    block[1] = uint64_t(capacity);
    auto* cells = reinterpret_cast<ScriptAtom*>(block + kHeaderWords);
    for (int64_t i = 0; i < capacity; ++i)
        cells[i] = ScriptAtom::undefined();
    if (m_used)
        std::memcpy(static_cast<void*>(cells), m_cells, sizeof(ScriptAtom) * size_t(m_used));
    // The root moves to the new cells once they are filled and before the old block is freed, so
    // its range covers initialised memory throughout.
    setRange(cells, sizeof(ScriptAtom) * size_t(capacity));
    if (m_cells) {
        std::memset(static_cast<void*>(m_cells), 0, sizeof(ScriptAtom) * size_t(m_capacity));
        TVgc::systemFree(blockOf(m_cells));
    }
    m_cells = cells;
    m_capacity = int32_t(capacity);
}

ScriptAtom ScriptValueStack::pop()
{
    if (m_used == 0)
        return ScriptAtom::undefined();
    ScriptAtom& cell = m_cells[--m_used];
    const ScriptAtom value = cell;
    cell = ScriptAtom::undefined();
    return value;
}

int32_t ScriptValueStack::reserve(int32_t count)
{
    ensureSpace(count);
    // The slots need no clearing here, because free cells already hold undefined.
    const int32_t first = m_used;
    m_used += count;
    return first;
}

void ScriptValueStack::release(int32_t count)
{
    if (count < 0 || m_used < count)
        return;
    m_used -= count;
    for (int32_t i = 0; i < count; ++i)
        m_cells[m_used + i] = ScriptAtom::undefined();
}

} // namespace coreplayer
