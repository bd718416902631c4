#pragma once

// The natives of JSON: reading text into values and writing values as text.

#include "vm/core/Atom.h"

namespace razuvez {

class ArrayObject;
class ClassClosure;
class MethodEnv;
class Namespace;
class String;
class VmObject;

class JsonClass {
public:
    // The namespace whose toJSON a value's public one gives way to: the
    // class's private static as3ns, which its class initialiser sets once.
    static Namespace* as3Namespace(ClassClosure* self);
    static void setAs3Namespace(ClassClosure* self, Atom ns);

    // SyntaxError 1132 for anything but one JSON value.
    static Atom parseCore(ClassClosure* self, String* text, MethodEnv* env);
    // Null when the value itself is skipped.
    static String* stringifySpecializedToString(ClassClosure* self, Atom value, ArrayObject* propertyList,
                                                VmObject* replacer, String* gap, MethodEnv* env);
};

} // namespace razuvez
