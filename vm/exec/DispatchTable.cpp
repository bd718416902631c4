/*
 * Creates dispatch tables, stores references into them, estimates their size and traces them for
 * the collector. The method environments sit in an array at the end of the object, whose length is
 * fixed from the traits' bindings at creation. The setters store through the write barrier, and
 * gcTrace later marks the same fields, so a new reference field needs both.
 */
#include "vm/exec/DispatchTable.h"

#include <algorithm>
#include <new>

#include "vm/abc/AbcCursor.h"
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

namespace {

constexpr size_t kTableReportSize = 136;
constexpr size_t kSlotReportSize = 8;
constexpr size_t kMethodReportSize = 112;
constexpr size_t kParameterReportSize = 16;

uint32_t methodCountOf(Traits* traits)
{
    return traits->getBindings()->methodCount();
}

} // namespace

DispatchTable* DispatchTable::create(VmCore* core, Traits* traits, DispatchTable* base, Toplevel* toplevel)
{
    const uint32_t count = methodCountOf(traits);
    // The class already declares one array element, so 3 methods need 2 extra pointers. The test
    // keeps a count of 0 from wrapping around.
    const size_t extra = count > 1 ? size_t(count - 1) * sizeof(MethodEnv*) : 0;
    // The constructor initialises only the first array element; the extra ones start as null
    // because the memory is zeroed.
    void* memory = core->gc()->allocateExtra(sizeof(DispatchTable), extra,
                                             TVgc::GC::Zero | TVgc::GC::Finalize | TVgc::GC::ContainsPointers |
                                                 TVgc::GC::ExactTrace);
    return new (memory) DispatchTable(traits, base, toplevel, count);
}

// The instance factory is copied from the base here, so a factory set on the base later does not
// reach this table.
DispatchTable::DispatchTable(Traits* traits, DispatchTable* base, Toplevel* toplevel, uint32_t methodCount)
    : m_toplevel(toplevel),
      m_base(base),
      m_traits(traits),
      m_instanceFactory(base ? base->m_instanceFactory : nullptr),
      m_traitsWord(traits->dispatchTableWord()),
      m_methodCount(methodCount)
{
}

void DispatchTable::setInstanceTable(DispatchTable* table)
{
    TVgc::GC::writeBarrier(collector(), this, &m_instanceTable, table);
}

void DispatchTable::setInitEnv(MethodEnv* env)
{
    TVgc::GC::writeBarrier(collector(), this, &m_initEnv, env);
}

// The index is not checked; it must be below m_methodCount.
void DispatchTable::setMethodEnv(uint32_t index, MethodEnv* env)
{
    TVgc::GC::writeBarrier(collector(), this, &m_methods[index], env);
}

void DispatchTable::setInterfaceSlot(int32_t index, void* content)
{
    TVgc::GC::writeBarrier(collector(), this, &m_interfaceSlots[index], content);
}

// Counts a slot for every method, but a method's own size only where the base has a different one
// at that index. With 3 slots, one of them inherited, and new methods of 0 and 2 parameters, the
// sum is 136 + 24 + 112 + 144 = 416, before any instance table.
size_t DispatchTable::memorySize() const
{
    const TraitsBindings* own = m_traits->getBindings();
    const TraitsBindings* inherited = m_base ? m_base->m_traits->getBindings() : nullptr;
    size_t size = kTableReportSize + kSlotReportSize * m_methodCount;
    for (uint32_t i = 0; i < own->methodCount() && i < m_methodCount; ++i) {
        const MethodInfo* method = own->method(i);
        const bool unchanged = inherited && i < inherited->methodCount() && inherited->method(i) == method;
        if (method && !unchanged)
            size += methodSizeEstimate(method);
    }
    if (m_instanceTable)
        size += m_instanceTable->memorySize();
    return size;
}

size_t DispatchTable::methodSizeEstimate(const MethodInfo* method)
{
    uint32_t parameters = 0;
    // The record begins with the parameter count. A method without a record, or with an unreadable
    // count, is sized as having no parameters.
    if (const uint8_t* info = method->abcInfo()) {
        // A u30 takes at most five bytes, all of the method_info record.
        AbcCursor cursor(info, info + 5);
        if (!cursor.readU30(parameters))
            parameters = 0;
    }
    return kMethodReportSize + kParameterReportSize * parameters;
}

bool DispatchTable::gcTrace(TVgc::GC* gc, size_t cursor)
{
    // The fixed fields are marked on the first call only, even for a table without methods.
    if (cursor == 0)
        traceFixedFields(gc);
    // Bounded slices keep one increment of marking short for tables of
    // thousands of methods.
    const size_t begin = cursor * kTraceChunk;
    if (begin >= m_methodCount)
        return false;
    const size_t end = std::min(begin + kTraceChunk, size_t(m_methodCount));
    for (size_t i = begin; i < end; ++i)
        gc->markReference(m_methods[i]);
    // True asks for another call with the next cursor. With 600 methods, cursors 0 and 1 mark 250
    // each, and cursor 2 marks the last 100 and ends the work.
    return end < m_methodCount;
}

void DispatchTable::traceFixedFields(TVgc::GC* gc) const
{
    gc->markReference(m_toplevel);
    gc->markReference(m_initEnv);
    gc->markReference(m_base);
    gc->markReference(m_instanceTable);
    gc->markReference(m_traits);
    for (void* content : m_interfaceSlots)
        gc->markReference(content);
}

} // namespace razuvez
