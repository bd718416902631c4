#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "vm/gc/GC.h"
#include "vm/gc/RCObject.h"
#include "vm/gc/WriteBarrier.h"

namespace TVgc {

// A counted object with two counted links. Like a script object's, its
// destructor drops the counts it holds; it also logs its id. Extra bytes move
// it to a larger size class (or make it a large object).
class CountedNode : public RCObject {
public:
    static CountedNode* create(GC* gc, std::vector<int>* log, int id, size_t extraBytes = 0)
    {
        return new (gc->allocateExtra(sizeof(CountedNode), extraBytes, kAllocFlags)) CountedNode(log, id);
    }

    ~CountedNode() override
    {
        if (recordedAtDeath)
            *recordedAtDeath = isRecorded();
        GC::clearRCSlot(&first);
        GC::clearRCSlot(&second);
        if (m_log)
            m_log->push_back(m_id);
    }

    void setFirst(CountedNode* node) { GC::writeBarrierRC(collector(), this, &first, node); }
    void setSecond(CountedNode* node) { GC::writeBarrierRC(collector(), this, &second, node); }

    int id() const { return m_id; }

    CountedNode* first = nullptr;
    CountedNode* second = nullptr;
    bool* recordedAtDeath = nullptr;

protected:
    CountedNode(std::vector<int>* log, int id) : m_log(log), m_id(id) {}

private:
    std::vector<int>* m_log;
    int m_id;
};

// Slots inside a plain traced collector object, for counted stores that no
// counted object holds.
inline void** allocateSlots(GC* gc, size_t count)
{
    return static_cast<void**>(gc->allocate(count * sizeof(void*), GC::ContainsPointers | GC::Zero));
}

} // namespace TVgc
