#pragma once

// A function closure: a class-object-shaped value over the environment of
// its method. Calling it enters the method; `new f()` makes a plain object
// whose delegate is the function's prototype.

#include <cstdint>

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class FunctionObject : public ClassClosure {
public:
    using CallImpl = Atom (*)(FunctionObject* function, int32_t argc, Atom* argv);

    // table: the Function instance table, whose instance table makes the
    // objects of `new f()`. Its Traits must leave room for the native part.
    static FunctionObject* create(DispatchTable* table, MethodEnv* env);

    FunctionObject(DispatchTable* table, MethodEnv* env);
    ~FunctionObject() override;

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;
    Atom call(int32_t argc, Atom* argv) override;
    Atom construct(int32_t argc, Atom* argv) override;
    String* toObjectString() override;
    MethodEnv* callEnvironment() const override { return m_callEnv; }

    // The call entry of plain functions: the receiver coerced, then the
    // method entered.
    static Atom callThunk(FunctionObject* function, int32_t argc, Atom* argv);

    // Null or undefined become the global object of the function's scope;
    // then the receiver is coerced to the method's receiver type.
    virtual Atom coerceReceiver(Atom receiver);

private:
    Atom enterMethod(int32_t argc, Atom* argv);

    CallImpl m_callImpl;
    MethodEnv* m_callEnv = nullptr;
};

} // namespace razuvez
