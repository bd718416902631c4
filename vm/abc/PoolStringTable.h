#pragma once

// The string pool of one block: one word per string index, holding either the
// address of the string's length prefix inside the block's string bytes (not
// decoded yet) or the interned String. Words that point into the ABC bytes
// are not collector pointers and are never marked.

#include <cstddef>
#include <cstdint>

#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

class PoolObject;
class String;

class PoolStringTable : public TVgc::GCTraceableObject {
public:
    static PoolStringTable* create(TVgc::GC* gc, PoolObject* pool, int32_t count);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    int32_t count() const { return m_count; }
    uintptr_t wordAt(int32_t index) const { return words()[index]; }
    void setPosition(int32_t index, const uint8_t* lengthPrefix);
    void setString(int32_t index, String* s);

private:
    static constexpr size_t kTraceStep = 250;

    PoolStringTable(PoolObject* pool, int32_t count) : m_pool(pool), m_count(count) {}

    uintptr_t* words() { return reinterpret_cast<uintptr_t*>(this + 1); }
    const uintptr_t* words() const { return reinterpret_cast<const uintptr_t*>(this + 1); }

    PoolObject* const m_pool;
    const int32_t m_count;
};

} // namespace razuvez
