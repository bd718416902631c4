#pragma once

// The value script code gets when it reads a method without calling it: a
// function object that remembers the method's environment and the receiver
// it was read from, so a later call runs the method on that receiver
// whatever receiver the caller passes. A weak closure holds both only
// weakly, for listeners registered with weak references.

#include <cstdint>

#include "vm/builtins/FunctionObject.h"

namespace TVgc {
class GCWeakRef;
}

namespace razuvez {

class MethodClosure : public FunctionObject {
public:
    // The closure of the environment over the receiver: the one read before
    // while it lives, else a new strong one. closureClass is the
    // MethodClosure class object; its Traits must leave room for the native
    // part.
    static MethodClosure* create(ClassClosure* closureClass, MethodEnv* env, Atom receiver);

    ~MethodClosure() override;

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;
    Atom call(int32_t argc, Atom* argv) override;
    Atom construct(int32_t argc, Atom* argv) override;
    String* toObjectString() override;
    MethodClosure* asMethodClosure() override { return this; }
    MethodEnv* callEnvironment() const override { return callEnv(); }
    // Whatever the caller passes, the method runs on the saved receiver.
    Atom coerceReceiver(Atom) override { return effectiveReceiver(); }
    void debugFormat(TextWriter& writer) const override;

    bool isWeak() const { return m_weakEnv != nullptr; }
    // The receiver every call runs on; null once a weak receiver died.
    Atom effectiveReceiver() const;
    // Null once a weak closure's environment died.
    MethodEnv* callEnv() const;
    bool isAlive() const;
    // A weak closure for the same method and receiver; a closure whose
    // receiver is not an object cannot be weakened and answers itself.
    MethodClosure* weakenedCopy();
    Atom receiverForCompare() const { return effectiveReceiver(); }

    // Same environment and same receiver, whether strong or weak.
    bool equals(const MethodClosure* other) const;
    uintptr_t hashCode() const;

private:
    MethodClosure(DispatchTable* table, MethodEnv* env, Atom savedThis);
    MethodClosure(DispatchTable* table, TVgc::GCWeakRef* weakEnv, TVgc::GCWeakRef* weakThis);

    static MethodClosure* allocate(DispatchTable* table, MethodEnv* env, Atom savedThis);

    Atom m_savedThis = 0;
    TVgc::GCWeakRef* m_weakEnv = nullptr;
    TVgc::GCWeakRef* m_weakThis = nullptr;
};

} // namespace razuvez
