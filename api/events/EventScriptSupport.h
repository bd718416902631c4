#pragma once

// What the script halves of the event classes share: their class
// initialisers' type constants, whose string is the constant's name in
// lower camel case unless given.

#include <initializer_list>
#include <string>

#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

struct TypeConstant {
    const char* name;
    // Null: the name in lower camel case.
    const char* text = nullptr;
};

// "MOUSE_DOWN" is "mouseDown", "ID3" is "id3".
std::string lowerCamelCase(const char* name);

// Stores each constant in the class object's slot of its name.
void storeTypeConstants(razuvez::CompiledFrame& frame, razuvez::VmObject* classObject, const TypeConstant* constants,
                        size_t count);

inline void storeTypeConstants(razuvez::CompiledFrame& frame, razuvez::VmObject* classObject,
                               std::initializer_list<TypeConstant> constants)
{
    storeTypeConstants(frame, classObject, constants.begin(), constants.size());
}

// The class initialiser of a class of string constants.
template <const TypeConstant* Constants, size_t Count>
razuvez::Atom constantsClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    storeTypeConstants(frame, self, Constants, Count);
    return razuvez::undefinedAtom;
}

} // namespace coreplayer::api
