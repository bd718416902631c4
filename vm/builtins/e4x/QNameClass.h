#pragma once

// The QName class object. Calling it with one QName answers that QName;
// every other call and `new` construct: no argument or one value by the
// one-value construction (a QName alone is answered itself), two values as
// a namespace and a name.

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class Multiname;
class QNameObject;

class QNameClass final : public ClassClosure {
public:
    static constexpr uint32_t kClassId = 39;

    static ClassClosure* createClass(DispatchTable* classTable);
    // The toplevel's QName class object.
    static QNameClass* of(Toplevel* toplevel);

    // argv[0] is the receiver.
    Atom call(int32_t argc, Atom* argv) override;
    Atom construct(int32_t argc, Atom* argv) override;

    // The one-value construction.
    QNameObject* fromValue(Atom value, bool attribute);
    // The record copied unchanged.
    QNameObject* fromMultiname(const Multiname& name);

    // A namespace of the value's URI: a Namespace's own prefix and URI, a
    // QName's URI (unless it is any namespace), any other value's string.
    static Namespace* namespaceFromUri(VmCore* core, Atom value);

    // The natives of the two getters.
    static String* getLocalName(QNameObject* self, MethodEnv* env);
    static Atom getUri(QNameObject* self, MethodEnv* env);

private:
    explicit QNameClass(DispatchTable* classTable);
    Namespace* namespaceArgument(Atom value);
};

} // namespace razuvez
