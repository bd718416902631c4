#pragma once

// The class object of String: calling or constructing it gives a primitive
// string (the empty string without a value); strings are never objects. Its
// natives work on the receiver string through StringNatives.

#include <cstdint>

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class ArrayObject;
class MethodEnv;

class StringClass : public ClassClosure {
public:
    static constexpr uint32_t kClassId = 8;

    explicit StringClass(DispatchTable* classTable);
    // The class factory of its binding.
    static ClassClosure* createClass(DispatchTable* classTable);

    Atom call(int32_t argc, Atom* argv) override { return construct(argc, argv); }
    Atom construct(int32_t argc, Atom* argv) override;

    // ---- Static natives: a RegExp pattern is used as it is, any other
    // ---- pattern as the text of an expression without flags -----------------

    static String* fromCharCode(VmObject* self, const Atom* codes, int32_t count, MethodEnv* env);
    // A global RegExp: every whole match. Otherwise the first match as an
    // Array of the match and its groups, with "index" and "input"; null when
    // there is none.
    static ArrayObject* _match(VmObject* self, String* s, Atom pattern, MethodEnv* env);
    static String* _replace(VmObject* self, String* s, Atom pattern, Atom replacement, MethodEnv* env);
    static int32_t _search(VmObject* self, String* s, Atom pattern, MethodEnv* env);
    static ArrayObject* _split(VmObject* self, String* s, Atom delimiter, uint32_t limit, MethodEnv* env);
};

} // namespace razuvez
