#pragma once

// The native instance of Proxy and its subclasses: every property read,
// write, delete, existence test, method call, descendant query and for-in
// step goes to the Proxy namespace method of the instance's own class.

#include <cstdint>

#include "vm/builtins/ProxyClass.h"
#include "vm/core/VmObject.h"

namespace razuvez {

class ProxyInstance final : public VmObject {
public:
    ProxyInstance(DispatchTable* dispatchTable, VmObject* delegate) : VmObject(dispatchTable, delegate) {}

    Atom getDescendants(const Multiname* name) override;
    Atom callByName(const Multiname* name, int32_t argc, Atom* argv) override;

    // Names given as atoms reach the methods as they are.
    Atom getByAtom(Atom name) override;
    void setByAtom(Atom name, Atom value) override;
    bool deleteByAtom(Atom name) override;
    bool hasByAtom(Atom name) override;

    // Names of compiled code reach the methods as QNames.
    Atom getByName(const Multiname* name) override;
    void setByName(const Multiname* name, Atom value) override;
    bool deleteByName(const Multiname* name) override;
    bool hasByName(const Multiname* name) override;

    // Indices reach the methods as Strings.
    Atom getByIndex(uint32_t index) override;
    void setByIndex(uint32_t index, Atom value) override;
    bool deleteByIndex(uint32_t index) override;
    bool hasByIndex(uint32_t index) override;

    Atom nameAtIndex(int32_t index) override;
    Atom valueAtIndex(int32_t index) override;
    int32_t nextIndex(int32_t index) override;

private:
    // argv[0] is the receiver's place.
    Atom route(ProxyClass::Method method, int32_t argc, Atom* argv);
    Atom route(ProxyClass::Method method, Atom name);
    Atom callPropertyWith(Atom* area, Atom propertyName, int32_t argc, const Atom* argv);
    Atom qname(const Multiname* name);
    Atom indexName(uint32_t index);
    static bool notFalse(Atom answer) { return answer != falseAtom; }
};

} // namespace razuvez
