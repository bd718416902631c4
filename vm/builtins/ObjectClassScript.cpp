// The script half of Object: its constructor and class initialiser, the AS3
// methods that forward to the natives, Object._init and the functions it
// stores on Object.prototype; and the registration of the class.

#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ObjectClass.h"
#include "vm/builtins/PrototypeFunctions.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

// The static_cast is unchecked. It holds because the class binding at the end of the file creates
// this class through ObjectClass::createClass.
ObjectClass* objectClass(const CompiledFrame& frame)
{
    return static_cast<ObjectClass*>(ClassClosure::builtinClass(frame.toplevel(), ClassClosure::kObjectClassId));
}

// Object's constructor has nothing to set up and runs no base initialiser, whereas the
// constructors of Proxy and RegExp call ClassClosure::runBaseInitialiser first.
Atom objectConstructor(Atom, MethodEnv*) { return undefinedAtom; }

Atom objectClassInit(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The property goes on the class object itself, not on the prototype, so Object.length reads
    // 1.
    frame.initProperty(builtinName(frame, "length"), self->toAtom(), intAtom(1));
    return undefinedAtom;
}

// The argument is a value to be compared along a prototype chain, not a name, so it reaches the
// native without the String conversion that the next two methods apply.
bool isPrototypeOf(Atom self, Atom v, MethodEnv* env)
{
    CompiledFrame frame(env);
    return ObjectClass::_isPrototypeOf(objectClass(frame), self, v, env);
}

bool hasOwnProperty(Atom self, Atom v, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The native takes a property name as a String, so v is converted here, before the call. The
    // prototype function of the same name can therefore pass its argument on untouched.
    return ObjectClass::_hasOwnProperty(objectClass(frame), self, frame.coerceToString(v), env);
}

bool propertyIsEnumerable(Atom self, Atom v, MethodEnv* env)
{
    CompiledFrame frame(env);
    return ObjectClass::_propertyIsEnumerable(objectClass(frame), self, frame.coerceToString(v), env);
}

// The class object is ignored and the prototype comes as an argument, so one method serves
// whatever prototype it is handed. PrototypeFunctions::hideAll reaches the same native directly
// from C++.
Atom dontEnumPrototype(VmObject*, Atom prototype, MethodEnv* env)
{
    CompiledFrame frame(env);
    ObjectClass::dontEnumPrototype(env, prototype);
    return undefinedAtom;
}

Atom objectInternalInit(VmObject*, MethodEnv*) { return undefinedAtom; }

// Fills Object.prototype. self has to be the class object, because it is cast to ClassClosure and
// its prototype receives the functions.
Atom objectInit(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    PrototypeFunctions prototype(frame, static_cast<ClassClosure*>(self));
    prototype.store("hasOwnProperty", builtin::methods::Object_closure_hasOwnProperty);
    prototype.store("propertyIsEnumerable", builtin::methods::Object_closure_propertyIsEnumerable);
    prototype.store("setPropertyIsEnumerable", builtin::methods::Object_closure_setPropertyIsEnumerable);
    prototype.store("isPrototypeOf", builtin::methods::Object_closure_isPrototypeOf);
    // Both names get the same function object, so Object.prototype.toLocaleString and
    // Object.prototype.toString compare equal.
    prototype.storeTwice("toLocaleString", "toString", builtin::methods::Object_closure_toString);
    prototype.store("valueOf", builtin::methods::Object_closure_valueOf);
    // Hiding comes after the last store because it works on the names already on the prototype; a
    // function stored later would not be covered and could turn up in a for-in loop.
    prototype.hideAll();
    return undefinedAtom;
}

// ---- Functions on Object.prototype -----------------------------------------------
// They reach the AS3 methods through the receiver, so that a class that
// overrides one changes what the function answers for its instances.

bool prototypeHasOwnProperty(Atom self, Atom v, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The AS3 name matters here. A public name would find the dynamic property on
    // Object.prototype, which is this very function, and the call would recurse. The result comes
    // back as an atom and is turned into the declared bool.
    return frame.toBoolean(frame.callProperty(as3Name(frame, "hasOwnProperty"), self, v));
}

bool prototypePropertyIsEnumerable(Atom self, Atom v, MethodEnv* env)
{
    CompiledFrame frame(env);
    return frame.toBoolean(frame.callProperty(as3Name(frame, "propertyIsEnumerable"), self, v));
}

// Unlike its neighbours, this one goes straight to the native and does not look up a method on the
// receiver, so an override in a subclass has no part in it. The name and the flag arrive already
// typed, so no conversion is needed.
Atom prototypeSetPropertyIsEnumerable(Atom self, String* name, bool enumerable, MethodEnv* env)
{
    CompiledFrame frame(env);
    ObjectClass::_setPropertyIsEnumerable(objectClass(frame), self, name, enumerable, env);
    return undefinedAtom;
}

// Dispatches through the receiver's AS3 method as the two tests above do; v stays an unconverted
// value all the way to the native.
bool prototypeIsPrototypeOf(Atom self, Atom v, MethodEnv* env)
{
    CompiledFrame frame(env);
    return frame.toBoolean(frame.callProperty(as3Name(frame, "isPrototypeOf"), self, v));
}

// Calls the native directly with whatever receiver it is given, without a property lookup. It
// answers for toLocaleString too, since objectInit stores it under both names.
String* prototypeToString(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    return ObjectClass::_toString(objectClass(frame), self, env);
}

// The receiver is handed back as the same atom; nothing is wrapped, copied or converted.
Atom prototypeValueOf(Atom self, MethodEnv*) { return self; }

namespace methods = builtin::methods;

// Ties method indices to C++ functions in three lists: natives, script methods and the class. The
// closure indices must match those objectInit passes to PrototypeFunctions:
// Object_closure_valueOf, for example, becomes a function object there and gets prototypeValueOf
// as its body here.
const builtin::BuiltinBindings kObjectBindings{
    {
        builtin::native<&ObjectClass::_hasOwnProperty>(methods::Object_static_private__hasOwnProperty),
        builtin::native<&ObjectClass::_propertyIsEnumerable>(methods::Object_static_private__propertyIsEnumerable),
        builtin::native<&ObjectClass::_setPropertyIsEnumerable>(
            methods::Object_static_protected__setPropertyIsEnumerable),
        builtin::native<&ObjectClass::_isPrototypeOf>(methods::Object_static_private__isPrototypeOf),
        builtin::native<&ObjectClass::_toString>(methods::Object_static_private__toString),
    },
    {
        builtin::compiled<&objectConstructor>(methods::Object_iinit),
        builtin::compiled<&objectClassInit>(methods::Object_cinit),
        builtin::compiled<&isPrototypeOf>(methods::Object_AS3_isPrototypeOf),
        builtin::compiled<&hasOwnProperty>(methods::Object_AS3_hasOwnProperty),
        builtin::compiled<&propertyIsEnumerable>(methods::Object_AS3_propertyIsEnumerable),
        builtin::compiled<&dontEnumPrototype>(methods::Object_static_protected__dontEnumPrototype),
        builtin::compiled<&objectInternalInit>(methods::Object_static_internal_init),
        builtin::compiled<&objectInit>(methods::Object_static__init),
        builtin::compiled<&prototypeHasOwnProperty>(methods::Object_closure_hasOwnProperty),
        builtin::compiled<&prototypePropertyIsEnumerable>(methods::Object_closure_propertyIsEnumerable),
        builtin::compiled<&prototypeSetPropertyIsEnumerable>(methods::Object_closure_setPropertyIsEnumerable),
        builtin::compiled<&prototypeIsPrototypeOf>(methods::Object_closure_isPrototypeOf),
        builtin::compiled<&prototypeToString>(methods::Object_closure_toString),
        builtin::compiled<&prototypeValueOf>(methods::Object_closure_valueOf),
    },
    {builtin::classBinding<&ObjectClass::createClass, ObjectClass>(builtin::classes::Object, builtin::kClassFlagA)},
};

} // namespace

} // namespace razuvez
