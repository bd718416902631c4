/*
 * Supplies the heap objects that collector tests allocate. One type reports its references through
 * a trace callback that is resumed with a rising cursor, one is a plain object holding raw
 * pointers, and one records its own destruction in a log owned by the test. The first two come
 * from factories that add the pointer flags to the allocation.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vm/gc/GC.h"
#include "vm/gc/GCFinalizedObject.h"
#include "vm/gc/GCObject.h"
#include "vm/gc/GCTraceableObject.h"

namespace TVgc {

// Exactly traced: two links and an array of links traced in chunks of 250.
class TracedNode : public GCTraceableObject {
public:
    static constexpr size_t kChunk = 250;

    static TracedNode* create(GC* gc, uint32_t slots = 0, uint32_t extraFlags = 0)
    {
        // The slot array sits directly behind the node in the same allocation, so the extra size
        // is given in bytes and slots() starts at this + 1.
        void* memory = gc->allocateExtra(sizeof(TracedNode), size_t(slots) * sizeof(void*),
                                         GC::ContainsPointers | GC::ExactTrace | extraFlags);
        return new (memory) TracedNode(slots);
    }

    bool gcTrace(GC* gc, size_t cursor) override
    {
        ++traceCalls;
        lastCursor = cursor;
        if (cursor == 0) {
            gc->markReference(left);
            gc->markReference(right);
        }
        const size_t begin = kChunk * cursor;
        if (begin >= count)
            return false;
        // With count 600, cursors 0, 1 and 2 mark slots 0-249, 250-499 and 500-599; the last call
        // returns false because end equals count. A count of exactly 250 finishes in one call.
        const size_t end = std::min<size_t>(begin + kChunk, count);
        for (size_t i = begin; i < end; ++i)
            gc->markReference(slots()[i]);
        return end < count;
    }

    TracedNode** slots() { return reinterpret_cast<TracedNode**>(this + 1); }

    TracedNode* left = nullptr;
    TracedNode* right = nullptr;
    uint32_t count;
    uint32_t traceCalls = 0;
    size_t lastCursor = 0;

private:
    explicit TracedNode(uint32_t slots) : count(slots) {}
};

// Scanned word by word.
struct ConservativeNode : GCObject {
    static ConservativeNode* create(GC* gc, uint32_t extraFlags = 0)
    {
        return new (gc, GC::ContainsPointers | extraFlags) ConservativeNode();
    }

    void* first = nullptr;
    void* second = nullptr;
    void* third = nullptr;
};

// Appends its id to a log when its destructor runs; Padding picks the size class.
template <size_t Padding = 0>
class LoggingObject : public GCFinalizedObject {
public:
    LoggingObject(std::vector<int>* log, int id) : m_log(log), m_id(id) {}
    ~LoggingObject() override { m_log->push_back(m_id); }

    void* link = nullptr;

private:
    std::vector<int>* m_log;
    int m_id;
    // The extra byte keeps the array from having length zero when Padding is 0.
    char m_padding[Padding + 1] = {};
};

} // namespace TVgc
