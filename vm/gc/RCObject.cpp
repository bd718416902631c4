#include "vm/gc/RCObject.h"

namespace TVgc {

// A new object has no counted reference yet: it starts in the table, so the
// next reap frees it unless a store or the stack holds it by then.
RCObject::RCObject() : m_countWord(kZeroCount)
{
    recordZeroCount();
}

RCObject::~RCObject()
{
    if (m_countWord & kRecorded)
        tableOf(this).remove(this, tableIndex());
    m_countWord = 0;
}

} // namespace TVgc
