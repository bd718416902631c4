#pragma once

// The natives of JSON: reading text into values and writing values as text.

#include "vm/core/Atom.h"

namespace razuvez {

class ArrayObject;
class ClassClosure;
class MethodEnv;
class String;
class VmObject;

class JsonClass {
public:
    // SyntaxError 1132 for anything but one JSON value.
    static Atom parseCore(ClassClosure* self, String* text, MethodEnv* env);
    // Null when the value itself is skipped.
    static String* stringifySpecializedToString(ClassClosure* self, Atom value, ArrayObject* propertyList,
                                                VmObject* replacer, String* gap, MethodEnv* env);
};

} // namespace razuvez
