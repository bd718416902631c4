#pragma once

// The XMLList class object. Calling it converts a value to a list; `new`
// converts too, and gives a list value a new list of the same items. Its
// instances are made by these operations, never by the generic instance
// factory.

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class XmlListClass final : public ClassClosure {
public:
    static ClassClosure* createClass(DispatchTable* classTable);
    // The toplevel's XMLList class object.
    static XmlListClass* of(Toplevel* toplevel);

    // argv[0] is the receiver; no argument, null and undefined stand for
    // the empty text.
    Atom call(int32_t argc, Atom* argv) override;
    Atom construct(int32_t argc, Atom* argv) override;

private:
    explicit XmlListClass(DispatchTable* classTable);
};

} // namespace razuvez
