#pragma once

// An instance of Error or of any of its subclasses. It records the call stack
// at the moment it is made, so that a throw elsewhere carries the place where
// the error arose, and script code can print it.

#include <cstddef>
#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/core/VmObject.h"

namespace razuvez {

class ClassClosure;
class DispatchTable;
class MethodEnv;
class StackTrace;
class String;
class VmCore;

class ErrorObject : public VmObject {
public:
    // The declared slots of the Error class, where its traits place them:
    // four-byte slots first, then atoms in declaration order.
    struct Slots {
        int32_t errorId = 0;
        Atom message = nullObjectAtom;
        Atom name = nullObjectAtom;
    };

    // The instance constructor of Error and of every error subclass.
    ErrorObject(DispatchTable* dispatchTable, VmObject* delegate);

    // The instance factory of every error class: an Error object of the
    // class's instance table with the class's prototype as delegate.
    static VmObject* createInstance(ClassClosure* classObject);

    // Where the binding of the Error class places the declared slots.
    static constexpr uint16_t kSlotsOffset();

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The Error object a value is, or null for any other value.
    static ErrorObject* fromAtom(Atom value);

    // Null when none was captured.
    StackTrace* stackTrace() const { return m_stackTrace; }

    Atom message() const { return m_slots.message; }
    void setMessage(Atom message);
    Atom name() const { return m_slots.name; }
    void setName(Atom name);
    int32_t errorId() const { return m_slots.errorId; }
    void setErrorId(int32_t id) { m_slots.errorId = id; }

    // Error/getStackTrace: the error's string form and a line feed, followed
    // by the captured trace; null when the running content takes no traces
    // and no debugger is attached.
    String* getStackTrace();
    static String* nativeGetStackTrace(ErrorObject* self, MethodEnv* env);

private:
    // Made again at every question, as the content that runs may have changed.
    static bool takesStackTraces(VmCore* core);

    StackTrace* m_stackTrace = nullptr;
    // Last, so that the native binding finds them at kSlotsOffset().
    Slots m_slots;
};

constexpr uint16_t ErrorObject::kSlotsOffset() { return uint16_t(sizeof(ErrorObject) - sizeof(Slots)); }

} // namespace razuvez
