#pragma once

// The class object of Dictionary. Its instances keep their dynamic-property
// table out of line; subclasses inherit that through their dispatch tables.

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class DictionaryObject;
class MethodEnv;

class DictionaryClass final : public ClassClosure {
public:
    explicit DictionaryClass(DispatchTable* classTable);

    // The class factory: the class object with the class Traits' slot room.
    static ClassClosure* createClass(DispatchTable* classTable);
    static VmObject* dictionaryInstanceFactory(ClassClosure* classObject);

    // The native of its instances: a fresh table, weak-keyed when asked.
    static void init(DictionaryObject* self, bool weakKeys, MethodEnv* env);
};

} // namespace razuvez
