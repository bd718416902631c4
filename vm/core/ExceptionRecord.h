#pragma once

// A raised script value on its way to a catch: the value, the stack trace
// that belongs to the throw, and what the raise has already done with it.
// Conservatively scanned and not counted: it lives while the core's current
// exception, a catch scope or the debugger refers to it.

#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCObject.h"

namespace razuvez {

class StackTrace;
class VmCore;

class ExceptionRecord : public TVgc::GCObject {
public:
    enum Flags : uint32_t {
        // Script handlers of interpreted methods never catch it.
        kNotCatchable = 1,
        kSeenByDebugger = 2,
        kNotReportedToTelemetry = 4,
    };

    static constexpr uint32_t kAllocFlags = TVgc::GC::Zero | TVgc::GC::ContainsPointers;

    static ExceptionRecord* create(VmCore* core, Atom value);
    ExceptionRecord(VmCore* core, Atom value);

    Atom value() const { return m_value; }
    StackTrace* stackTrace() const { return m_stackTrace; }
    void setStackTrace(StackTrace* trace);

    uint32_t flags() const { return m_flags; }
    bool hasFlag(Flags flag) const { return (m_flags & flag) != 0; }
    void setFlag(Flags flag) { m_flags |= flag; }
    void clearFlag(Flags flag) { m_flags &= ~uint32_t(flag); }

private:
    Atom m_value = nullObjectAtom;
    StackTrace* m_stackTrace = nullptr;
    uint32_t m_flags = 0;
};

} // namespace razuvez
