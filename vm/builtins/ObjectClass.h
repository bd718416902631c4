#pragma once

// The class object of Object: calling or constructing it makes a plain
// dynamic object unless a value is given, and its private natives answer the
// property questions of Object's methods for any value, primitives included.

#include <cstdint>

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class MethodEnv;
class String;

class ObjectClass : public ClassClosure {
public:
    explicit ObjectClass(DispatchTable* classTable);
    // The class factory of its binding.
    static ClassClosure* createClass(DispatchTable* classTable);

    // Run once the Function class exists: the toplevel's global object
    // delegates to Object.prototype, this class object to Class.prototype.
    void completeLinks();

    // A given value other than null and undefined comes back unchanged,
    // primitives included; otherwise a new plain object.
    Atom call(int32_t argc, Atom* argv) override;
    Atom construct(int32_t argc, Atom* argv) override;

    // ---- Natives (the receiver is the Object class object) -------------------
    // A null name stands for "null".
    static bool _hasOwnProperty(ObjectClass* self, Atom o, String* name, MethodEnv* env);
    static bool _propertyIsEnumerable(ObjectClass* self, Atom o, String* name, MethodEnv* env);
    static void _setPropertyIsEnumerable(ObjectClass* self, Atom o, String* name, bool enumerable, MethodEnv* env);
    static bool _isPrototypeOf(ObjectClass* self, Atom o, Atom v, MethodEnv* env);
    static String* _toString(ObjectClass* self, Atom o, MethodEnv* env);

    // Object._dontEnumPrototype: every name a for-in loop over the prototype
    // yields (its chain included) becomes not enumerable on the prototype.
    // Class initialisers call it once their prototype functions are stored.
    static void dontEnumPrototype(MethodEnv* env, Atom prototype);

private:
    Atom valueOrNewObject(int32_t argc, Atom* argv);
};

} // namespace razuvez
