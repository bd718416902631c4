/*
 * Stores and traces the string words of one block. create reserves the words right behind the
 * object, setPosition fills them with undecoded positions, and setString later replaces a position
 * with the String under a write barrier; gcTrace asks the pool which of the two a word is.
 */
#include "vm/abc/PoolStringTable.h"

#include <algorithm>
#include <new>

#include "vm/abc/PoolObject.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

PoolStringTable* PoolStringTable::create(TVgc::GC* gc, PoolObject* pool, int32_t count)
{
    constexpr uint32_t kFlags = TVgc::GC::Zero | TVgc::GC::ContainsPointers | TVgc::GC::ExactTrace;
    void* memory = gc->allocateExtra(sizeof(PoolStringTable), size_t(count) * sizeof(uintptr_t), kFlags);
    return new (memory) PoolStringTable(pool, count);
}

bool PoolStringTable::gcTrace(TVgc::GC* gc, size_t cursor)
{
    if (cursor == 0)
        gc->markReference(m_pool);
    // With 600 words, cursors 0, 1 and 2 cover 0-249, 250-499 and 500-599, and the last returns
    // false.
    const size_t first = cursor * kTraceStep;
    const size_t end = std::min(first + kTraceStep, size_t(m_count));
    for (size_t i = first; i < end; ++i) {
        if (m_pool->holdsStringObject(words()[i]))
            gc->markReference(reinterpret_cast<const void*>(words()[i]));
    }
    return end < size_t(m_count);
}

void PoolStringTable::setPosition(int32_t index, const uint8_t* lengthPrefix)
{
    words()[index] = reinterpret_cast<uintptr_t>(lengthPrefix);
}

void PoolStringTable::setString(int32_t index, String* s)
{
    TVgc::GC::writeBarrier(collector(), this, &words()[index], s);
}

} // namespace razuvez
