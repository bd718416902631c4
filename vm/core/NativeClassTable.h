#pragma once

// The class objects of the builtin block's classes by class id, so that
// native code reaches Error, TypeError, String and the others without a name
// lookup. Slots hold counted references and are filled once.

#include <cstddef>
#include <cstdint>

#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

class VmObject;

class NativeClassTable : public TVgc::GCTraceableObject {
public:
    // The builtin block's class count.
    static constexpr uint32_t kBuiltinClassCount = 57;

    static NativeClassTable* create(TVgc::GC* gc, uint32_t count = kBuiltinClassCount);
    ~NativeClassTable() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    uint32_t count() const { return m_count; }
    // The class object of the id. Classes are made from the builtin script's
    // definitions, which this table does not reach yet: a class nobody has
    // stored stops the process, as an id beyond the table does.
    VmObject* getOrCreateClass(uint32_t id);
    // Null while the slot is empty.
    VmObject* classAt(uint32_t id) const;
    // Stores only into an empty slot.
    void setClass(uint32_t id, VmObject* classObject);

private:
    explicit NativeClassTable(uint32_t count) : m_count(count) {}

    VmObject** slots() { return reinterpret_cast<VmObject**>(this + 1); }
    VmObject* const* slots() const { return reinterpret_cast<VmObject* const*>(this + 1); }
    void checkId(uint32_t id) const;

    const uint32_t m_count;
};

} // namespace razuvez
