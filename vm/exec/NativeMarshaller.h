#pragma once

// Converts between atoms and the machine values that native handlers and
// compiled code take and give, by the declared type. A slot is 8 bytes:
// int, uint and Boolean in its low 32 bits, Number as a double, String,
// Namespace and class types as untagged pointers, Object and "*" as atoms.

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {

class Toplevel;
class Traits;
class VmCore;

class NativeMarshaller {
public:
    // An argument of the declared type (null for "*"). A value of the wrong
    // class raises TypeError 1034 against the toplevel.
    static uint64_t argumentSlot(Toplevel* toplevel, Atom value, Traits* declared);
    // The receiver, which already has its declaring type: no conversions.
    static uint64_t receiverSlot(Atom receiver, Traits* declared);
    // A general-register result of the declared return type as an atom.
    static Atom resultAtom(VmCore* core, uint64_t word, Traits* returnType);
    // A Number result: an integer atom only for int32 values other than -0.
    static Atom numberResultAtom(VmCore* core, double value);

    static bool returnsNumber(const Traits* returnType);

private:
    static uint64_t objectSlot(Toplevel* toplevel, Atom value, Traits* declared);
    static uint64_t namespaceSlot(Toplevel* toplevel, Atom value, Traits* declared);
    static bool matchesDeclaredClass(Atom value, Traits* declared);
    [[noreturn]] static void throwCoercionError(Toplevel* toplevel, Atom value, Traits* declared);
};

} // namespace razuvez
