#pragma once

// The class object of Dictionary. Its instances keep their dynamic-property
// table out of line; subclasses inherit that through their dispatch tables.

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class DictionaryClass final : public ClassClosure {
public:
    explicit DictionaryClass(DispatchTable* classTable);

    // The class factory: the class object with the class Traits' slot room.
    static ClassClosure* createClass(DispatchTable* classTable);
};

} // namespace razuvez
