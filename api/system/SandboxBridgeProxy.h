#pragma once

// What code of one sandbox sees of a bridge object another sandbox set on a
// LoaderInfo: reads and calls reach the bridge, but every value crosses as
// a copy (plain data through AMF3, functions as functions that copy their
// arguments and answer, errors and regular expressions rebuilt), and
// writes and deletes do nothing. Enumeration hands out copies too. A new
// proxy is made for every read.

#include <cstdint>

#include "vm/core/Multiname.h"
#include "vm/core/VmObject.h"

namespace razuvez {
class ArrayObject;
class Toplevel;
} // namespace razuvez

namespace coreplayer::api {

class SandboxBridgeProxy final : public razuvez::VmObject {
public:
    // The proxy of the target for the code of the toplevel.
    static SandboxBridgeProxy* make(razuvez::Toplevel* toplevel, razuvez::VmObject* target);
    ~SandboxBridgeProxy() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    razuvez::VmObject* target() const { return m_target; }

    // The values copied from the source toplevel into the destination's, in order.
    static void copyValues(int32_t count, const razuvez::Atom* values, razuvez::Atom* copies,
                           razuvez::Toplevel* source, razuvez::Toplevel* destination);
    // The Array's elements copied into a new Array of the destination's.
    static razuvez::ArrayObject* copyArray(razuvez::ArrayObject* values, razuvez::Toplevel* source,
                                           razuvez::Toplevel* destination);
    // A function of the destination's that copies its arguments into the
    // function's side, applies it to thisValue and copies its answer back;
    // null for anything but a Function, or when it cannot be made.
    static razuvez::Atom wrapFunction(razuvez::Atom function, razuvez::Atom thisValue, razuvez::Toplevel* source,
                                      razuvez::Toplevel* destination);

    razuvez::Atom callByName(const razuvez::Multiname* name, int32_t argc, razuvez::Atom* argv) override;
    razuvez::Atom getByAtom(razuvez::Atom name) override;
    void setByAtom(razuvez::Atom, razuvez::Atom) override {}
    bool deleteByAtom(razuvez::Atom) override { return false; }
    bool hasByAtom(razuvez::Atom name) override;
    razuvez::Atom getByName(const razuvez::Multiname* name) override;
    void setByName(const razuvez::Multiname*, razuvez::Atom) override {}
    bool deleteByName(const razuvez::Multiname*) override { return false; }
    bool hasByName(const razuvez::Multiname* name) override;
    razuvez::Atom nameAtIndex(int32_t index) override;
    razuvez::Atom valueAtIndex(int32_t index) override;
    int32_t nextIndex(int32_t index) override;

private:
    SandboxBridgeProxy(razuvez::DispatchTable* table, razuvez::VmObject* target);

    razuvez::Multiname publicNameOf(razuvez::Atom name) const;
    // A value of the target's side as a read hands it over: a function bound
    // to the target, anything else a copy.
    razuvez::Atom copiedAsRead(razuvez::Atom value);
    // The far side's exception, copied to this side and raised here.
    [[noreturn]] void raiseCopied(razuvez::Atom thrown);

    // Counted.
    razuvez::VmObject* m_target = nullptr;
};

} // namespace coreplayer::api
