#pragma once

// What the value bridge needs of the older script engine's objects: their
// native kind, their variables in table order with attribute flags, the
// attachment query, and the native methods of their classes. The older
// engine implements it over its own objects and installs it; tests install
// an in-memory model. Objects belong to the model, which keeps alive every
// object it handed out for as long as the player runs.

#include <cstdint>

#include "player/core/player/ScriptAtom.h"

namespace razuvez {
class VmObject;
}

namespace coreplayer {

class SObject;
class StringRep16;

class CoreObject {
public:
    enum NativeKind : int32_t {
        kPlainObject = 0,
        kArray = 7,
        kDate = 8,
        // Holds a script object the core hands back unchanged.
        kScriptObjectHolder = 39,
    };
    // Attribute bit of a variable that enumeration passes over.
    static constexpr uint32_t kNotEnumerable = 1;

    struct Variable {
        StringRep16* name;
        ScriptAtom value;
        uint32_t flags;
    };

    virtual int32_t nativeKind() const = 0;
    // A date's time value; false for a date that has none.
    virtual bool dateValue(double& out) const = 0;
    // The script object of a holder.
    virtual razuvez::VmObject* heldScriptObject() const = 0;
    // The attachment query of classes that have one (a movie's root object:
    // bound to its movie); false for the others.
    virtual bool isAttached() const = 0;
    virtual int32_t variableCount() const = 0;
    virtual Variable variableAt(int32_t index) const = 0;
    virtual void setVariable(StringRep16* name, ScriptAtom value) = 0;

    // The object value that names this object.
    virtual ScriptAtom toAtom() const = 0;
    // Null for a value that is no object, or while no model is installed.
    static CoreObject* fromAtom(ScriptAtom value);

protected:
    ~CoreObject() = default;
};

class CoreObjectModel {
public:
    // Null until the older engine, or a test, installs one.
    static CoreObjectModel* installed();
    static void install(CoreObjectModel* model);

    // The object an object value names; null for other values.
    virtual CoreObject* objectOf(ScriptAtom value) = 0;
    virtual CoreObject* newObject() = 0;
    virtual CoreObject* newScriptObjectHolder(razuvez::VmObject* object) = 0;
    // An inline integer when the value fits one, else a boxed number.
    virtual ScriptAtom newNumber(double value) = 0;
    // The handle of the root object of the movie the node belongs to, made
    // on first use.
    virtual ScriptAtom rootObjectHandle(SObject* node) = 0;
    // The native method of the older engine's class run on the receiver;
    // the number is handed over unchanged.
    virtual ScriptAtom callNative(CoreObject* receiver, int32_t nativeClassId, uint32_t method, const ScriptAtom* arguments,
                                  int32_t count) = 0;

protected:
    ~CoreObjectModel() = default;
};

} // namespace coreplayer
