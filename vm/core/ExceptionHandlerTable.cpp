/*
 * Allocates a method's handlers in one block with their header and lets the collector mark them in
 * slices.
 */
#include "vm/core/ExceptionHandlerTable.h"

#include <algorithm>

#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

namespace {

// Handlers marked per step of incremental marking.
constexpr size_t kTraceChunk = 250;

} // namespace

static_assert(sizeof(ExceptionHandlerTable) % alignof(ExceptionHandler) == 0,
              "the handlers follow the header directly");

ExceptionHandlerTable* ExceptionHandlerTable::create(TVgc::GC* gc, int32_t count)
{
    if (count < 0)
        TVgc::GCHeap::failTooLarge();
    // The constructor sets only the count, so zeroed memory is what makes each handler's trait
    // pointers null until setTypes stores them.
    void* memory = gc->allocateExtra(sizeof(ExceptionHandlerTable), size_t(count) * sizeof(ExceptionHandler),
                                     TVgc::GC::Zero | TVgc::GC::ContainsPointers | TVgc::GC::ExactTrace);
    return new (memory) ExceptionHandlerTable(count);
}

bool ExceptionHandlerTable::gcTrace(TVgc::GC* gc, size_t cursor)
{
    // With 600 handlers, cursor 0 marks 0 to 249, cursor 1 marks 250 to 499, and cursor 2 marks
    // 500 to 599 and returns false because nothing is left.
    const size_t begin = cursor * kTraceChunk;
    const size_t end = std::min(begin + kTraceChunk, size_t(m_count));
    for (size_t i = begin; i < end; ++i) {
        gc->markReference(handlers()[i].type);
        gc->markReference(handlers()[i].scopeTraits);
    }
    return end < size_t(m_count);
}

void ExceptionHandlerTable::setTypes(int32_t index, Traits* type, Traits* scopeTraits)
{
    ExceptionHandler& handler = at(index);
    TVgc::GC* gc = collector();
    TVgc::GC::writeBarrier(gc, this, &handler.type, type);
    TVgc::GC::writeBarrier(gc, this, &handler.scopeTraits, scopeTraits);
}

} // namespace razuvez
