#pragma once

// The class object of Array. Calling it constructs, as new Array(...) does.
// Its prototype is itself an (empty) array. The rest of the VM makes arrays
// through newArray and newArrayFromValues; the instance factories make the
// instances of Array and of its subclasses.

#include <cstdint>

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class ArrayObject;
class MethodEnv;

class ArrayClass : public ClassClosure {
public:
    static constexpr uint32_t kArrayClassId = 9;
    // Hints are sums of lengths, which sparse arrays make arbitrarily large;
    // beyond this the list grows as elements arrive.
    static constexpr uint32_t kLargestReservation = 0x100000;

    explicit ArrayClass(DispatchTable* classTable);

    // The class factory of the builtin class binding.
    static ClassClosure* createClass(DispatchTable* classTable);
    // The toplevel's Array class object, made on first use.
    static ArrayClass* of(Toplevel* toplevel);

    Atom call(int32_t argc, Atom* argv) override;

    // An empty dense array whose list reserves room for the hint (at most
    // kLargestReservation entries).
    ArrayObject* newArray(uint32_t capacityHint);
    // A dense array of copies of the values (none may be 0).
    ArrayObject* newArrayFromValues(const Atom* values, uint32_t count);

    // ---- Instance factories ----------------------------------------------------

    // Subclasses of Array.
    static VmObject* arrayInstanceFactory(ClassClosure* classObject);
    // Array itself.
    static VmObject* arrayClassInstanceFactory(ClassClosure* classObject);
    // Sealed subclasses under the legacy rules.
    static VmObject* sealedArrayInstanceFactory(ClassClosure* classObject);

    // ---- Natives (the receiver is the array) ---------------------------------

    static uint32_t push(ArrayObject* self, const Atom* args, uint32_t argc, MethodEnv* env);
    static Atom pop(ArrayObject* self, MethodEnv* env);
    static uint32_t unshift(ArrayObject* self, const Atom* args, uint32_t argc, MethodEnv* env);
    static void insertAt(ArrayObject* self, int32_t index, Atom element, MethodEnv* env);
    static Atom removeAt(ArrayObject* self, int32_t index, MethodEnv* env);
    static uint32_t getLength(ArrayObject* self, MethodEnv* env);
    static void setLength(ArrayObject* self, uint32_t newLength, MethodEnv* env);
};

} // namespace razuvez
