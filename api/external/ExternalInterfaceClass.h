#pragma once

// The natives of the script class ExternalInterface: the facts about the
// player's container, the two ways to it (a script expression to evaluate,
// an XML request to send), the registration of callbacks, the quoting of
// texts for the container's script and the property names its codec lists.
// The codecs themselves are the class's compiled script half.

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {
class ArrayObject;
class ClassClosure;
class MethodEnv;
class VmCore;
class String;
class VmObject;
} // namespace razuvez

namespace coreplayer::api {

class ExternalInterfaceClass {
public:
    static bool available(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
    static bool activeX(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
    static razuvez::String* objectID(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
    // Once per player, under the throwing access check.
    static void initJS(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
    // The public variables and readable accessors of the object's class,
    // then its dynamic properties in enumeration order, functions left out.
    static razuvez::ArrayObject* getPropNames(razuvez::ClassClosure* self, razuvez::Atom object,
                                              razuvez::MethodEnv* env);
    // TypeError 2007 for a null name; SecurityError 2059 when the name is
    // taken by a registrant the caller may not access.
    static void addCallback(razuvez::ClassClosure* self, razuvez::String* functionName, razuvez::VmObject* closure,
                            bool hasNullCallback, razuvez::MethodEnv* env);
    static razuvez::String* evalJS(razuvez::ClassClosure* self, razuvez::String* expression, razuvez::MethodEnv* env);
    static razuvez::String* callOut(razuvez::ClassClosure* self, razuvez::String* request, razuvez::MethodEnv* env);
    static razuvez::String* quotedStringFromError(razuvez::ClassClosure* self, razuvez::Atom error,
                                                  razuvez::MethodEnv* env);
    static razuvez::String* quotedStringFromString(razuvez::ClassClosure* self, razuvez::String* string,
                                                   razuvez::MethodEnv* env);

    // The text as a string literal of the container's script. Content of
    // SWF 25 and later escapes every control character, '/' and the
    // quotes; earlier content only line breaks and quotes. The backslash
    // is escaped for all, so no text can end the literal early.
    static razuvez::String* quoted(razuvez::VmCore* core, razuvez::String* text, int32_t swfVersion);
};

} // namespace coreplayer::api
