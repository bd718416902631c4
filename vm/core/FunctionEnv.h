#pragma once

// The environment of a function closure: it knows the function object made
// for it, which the arguments object names as its callee.

#include "vm/core/MethodEnv.h"

namespace razuvez {

class FunctionEnv : public MethodEnv {
public:
    static FunctionEnv* create(TVgc::GC* gc, MethodInfo* method, ScopeChain* scope);

    ~FunctionEnv() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    FunctionObject* functionObject() const { return m_functionObject; }
    void setFunctionObject(FunctionObject* function);

private:
    FunctionEnv(MethodInfo* method, ScopeChain* scope) : MethodEnv(method, scope) {}

    FunctionObject* m_functionObject = nullptr;
};

} // namespace razuvez
