#pragma once

// The class object of RegExp. Calling it with a RegExp and no flags answers
// that RegExp; otherwise, as constructing it, it makes an expression from a
// pattern and flags, or a copy of another RegExp. Its prototype is itself
// an expression, "(?:)" without flags.

#include <cstdint>

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class RegExpObject;

class RegExpClass : public ClassClosure {
public:
    static constexpr uint32_t kClassId = 34;

    explicit RegExpClass(DispatchTable* classTable);
    // The class factory of its binding.
    static ClassClosure* createClass(DispatchTable* classTable);
    // Instances of subclasses start as the empty expression.
    static VmObject* regExpInstanceFactory(ClassClosure* classObject);

    Atom call(int32_t argc, Atom* argv) override;
    // TypeError 1100 for flags beside a RegExp to copy.
    Atom construct(int32_t argc, Atom* argv) override;

    // A regular-expression literal's object.
    RegExpObject* newRegExp(String* source, String* flags);
};

} // namespace razuvez
