#pragma once

// The content of an interface slot that several interface methods of one
// class share: their ids with the method index implementing each, sorted by
// id for a binary search.

#include "vm/exec/InterfaceStub.h"

namespace razuvez {

class InterfaceTableStub : public InterfaceStub {
public:
    struct Pair {
        uintptr_t iid;
        uintptr_t methodIndex;
    };

    static InterfaceTableStub* create(TVgc::GC* gc, DispatchTable* owner, int32_t count);

    // Looks iid up and calls the receiver's environment at its method index.
    static uintptr_t enter(void* callee, int32_t argc, uintptr_t* args, uintptr_t iid);

    int32_t count() const { return m_count; }
    const Pair& pair(int32_t index) const { return m_pairs[index]; }
    void setPair(int32_t index, uintptr_t iid, uint32_t methodIndex) { m_pairs[index] = {iid, methodIndex}; }
    void sortByIid();
    // The method index of the first pair whose iid is not below the given one.
    uint32_t methodIndexOf(uintptr_t iid) const;

private:
    InterfaceTableStub(DispatchTable* owner, int32_t count) : InterfaceStub(&enter, owner), m_count(count) {}

    int32_t m_count;
    Pair m_pairs[1];
};

} // namespace razuvez
