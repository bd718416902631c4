#pragma once

// The class object of Namespace. Namespaces are primitive values: `new
// Namespace(...)` and `Namespace(...)` answer namespace atoms, made from a
// URI alone or from a prefix and a URI.

#include <cstdint>

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class MethodEnv;
class Namespace;
class String;

class NamespaceClass : public ClassClosure {
public:
    // The class factory of its binding.
    static ClassClosure* createClass(DispatchTable* classTable);
    explicit NamespaceClass(DispatchTable* classTable);

    // No argument: the public namespace of the empty URI; one: a namespace of
    // that URI; two: prefix and URI, TypeError 1098 for a prefix that is not
    // empty with the empty URI.
    Atom construct(int32_t argc, Atom* argv) override;
    // One namespace argument is answered as it is.
    Atom call(int32_t argc, Atom* argv) override;

    // ---- Natives of Namespace's instances ------------------------------------

    // A string, or undefined for a namespace without a prefix.
    static Atom getPrefix(Namespace* self, MethodEnv* env);
    static String* getUri(Namespace* self, MethodEnv* env);
};

} // namespace razuvez
