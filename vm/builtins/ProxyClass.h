#pragma once

// The class object of Proxy. It looks up the Proxy namespace methods once;
// every instance of Proxy and of its subclasses routes its property
// operations to them through its own dispatch table, so that a subclass's
// overrides are the ones called.

#include <cstdint>

#include "vm/abc/Binding.h"
#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class ProxyInstance;

class ProxyClass final : public ClassClosure {
public:
    static constexpr uint32_t kClassId = 42;

    enum Method : uint32_t {
        kGetProperty,
        kSetProperty,
        kHasProperty,
        kDeleteProperty,
        kCallProperty,
        kGetDescendants,
        kNextNameIndex,
        kNextName,
        kNextValue,
        kMethodCount,
    };

    explicit ProxyClass(DispatchTable* classTable);
    // The class factory: the class object with the class Traits' slot room.
    static ClassClosure* createClass(DispatchTable* classTable);
    static VmObject* proxyInstanceFactory(ClassClosure* classObject);
    // The toplevel's Proxy class object.
    static ProxyClass* of(Toplevel* toplevel);

    Binding binding(Method method) const { return m_bindings[method]; }

    // The native of isAttribute: a QName naming an attribute.
    static bool isAttribute(ProxyInstance* self, Atom name, MethodEnv* env);

private:
    void initProxyMethodNames();

    Binding m_bindings[kMethodCount] = {};
};

} // namespace razuvez
