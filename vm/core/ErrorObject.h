#pragma once

// An instance of Error or of any of its subclasses. It records the call stack
// at the moment it is made, so that a throw elsewhere carries the place where
// the error arose, and script code can print it.

#include <cstddef>
#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/core/VmObject.h"

namespace razuvez {

class DispatchTable;
class StackTrace;
class String;

class ErrorObject : public VmObject {
public:
    // The declared slots of the Error class, where its traits place them.
    struct Slots {
        Atom message = nullObjectAtom;
        Atom name = nullObjectAtom;
        int32_t errorId = 0;
    };

    // The instance constructor of Error and of every error subclass.
    ErrorObject(DispatchTable* dispatchTable, VmObject* delegate);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The Error object a value is, or null for any other value.
    static ErrorObject* fromAtom(Atom value);

    // Null when none was captured.
    StackTrace* stackTrace() const { return m_stackTrace; }

    // Error/getStackTrace: the error's string form and a line feed, followed
    // by the captured trace; null when the running content takes no traces
    // and no debugger is attached.
    String* getStackTrace();

private:
    bool takesStackTraces() const;

    StackTrace* m_stackTrace = nullptr;
    // Last, so that the native binding finds them at sizeof(ErrorObject) - sizeof(Slots).
    Slots m_slots;
};

} // namespace razuvez
