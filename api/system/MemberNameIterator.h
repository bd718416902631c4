#pragma once

// What zephyl.sampler's getMemberNames answers: an object that a for-each
// walks through the names bound by a traits and then by each of its bases,
// each as a QName. A for-in ends it at once, with one undefined name.

#include <cstdint>

#include "vm/core/VmObject.h"

namespace razuvez {
class Toplevel;
class Traits;
}

namespace coreplayer {
class PlayerToplevel;
}

namespace coreplayer::api {

class MemberNameIterator final : public razuvez::VmObject {
public:
    static MemberNameIterator* make(razuvez::Toplevel* toplevel, razuvez::Traits* traits);

    MemberNameIterator(razuvez::DispatchTable* table, razuvez::VmObject* delegate, razuvez::Traits* traits);
    ~MemberNameIterator() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    int32_t nextIndex(int32_t index) override;
    razuvez::Atom valueAtIndex(int32_t index) override;
    razuvez::Atom nameAtIndex(int32_t index) override;

private:
    static razuvez::DispatchTable* sharedTable(PlayerToplevel* toplevel);

    // The traits whose own names are walked now; null once none are left.
    razuvez::Traits* m_traits = nullptr;
};

} // namespace coreplayer::api
