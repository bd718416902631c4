#pragma once

// The class objects of the builtin block's classes by class id, so that
// native code reaches Error, TypeError, String and the others without a name
// lookup. Slots hold counted references and are filled once.

#include <cstddef>
#include <cstdint>

#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

class ScriptEnv;
class VmObject;

class NativeClassTable : public TVgc::GCTraceableObject {
public:
    // The builtin block's class count.
    static constexpr uint32_t kBuiltinClassCount = 57;

    static NativeClassTable* create(TVgc::GC* gc, uint32_t count = kBuiltinClassCount);
    ~NativeClassTable() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    uint32_t count() const { return m_count; }
    // The builtin entry script's environment, through which empty slots are
    // filled; null until the builtin toplevel sets it.
    ScriptEnv* scriptEnv() const { return m_scriptEnv; }
    void setScriptEnv(ScriptEnv* env);
    // The class object of the id: a filled slot, else the class read from the
    // global object of the builtin script that defines the class's name (the
    // script initialised first when it has not run). An id beyond the table
    // or the builtin block, or a class that its script does not define, stops
    // the process: the builtin block and the native tables disagree.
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
    VmObject* readClass(uint32_t id);
    [[noreturn]] static void stop(const char* reason, uint32_t id);

    const uint32_t m_count;
    ScriptEnv* m_scriptEnv = nullptr;
};

} // namespace razuvez
