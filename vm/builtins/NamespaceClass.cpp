/*
 * Creates namespace values for script and registers the class object that does so. createClass
 * allocates the object, and the constructor enters it both as a core class and in the builtin
 * class table before making its prototype. Calls and constructions share one path, except that a
 * call may hand back its argument.
 */
#include "vm/builtins/NamespaceClass.h"

#include "vm/abc/Traits.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Namespace.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace razuvez {

namespace {

constexpr int32_t kIllegalPrefixError = 1098;

} // namespace

ClassClosure* NamespaceClass::createClass(DispatchTable* classTable)
{
    classTable->instanceTable()->setInstanceFactory(&ClassClosure::impossibleInstanceFactory);
    // Bytes the traits need beyond the C++ object; totalSize must not be smaller than sizeof,
    // since the subtraction is unsigned.
    const size_t extra = classTable->traits()->totalSize() - sizeof(NamespaceClass);
    return new (TVgc::GC::collectorOf(classTable), extra) NamespaceClass(classTable);
}

NamespaceClass::NamespaceClass(DispatchTable* classTable) : ClassClosure(classTable)
{
    toplevel()->setCoreClass(Toplevel::CoreClass::Namespace, this);
    toplevel()->builtinClasses()->setClass(kNamespaceClassId, this);
    createPrototype();
}

Atom NamespaceClass::construct(int32_t argc, Atom* argv)
{
    VmCore* c = core();
    if (argc == 0)
        return c->newNamespaceFromUri(c->emptyString()->toAtom(), Namespace::kPublic)->toAtom();
    // Arguments start at argv[1], so a lone argument is the URI, while with two the URI moves to
    // argv[2].
    if (argc == 1)
        return c->newNamespaceFromUri(argv[1], Namespace::kPublic)->toAtom();
    String* prefixText = c->convertToString(argv[1]);
    // The URI is converted here only when the prefix has text: ("p", "") throws, ("", "") passes.
    // Arguments after the second are ignored.
    if (!prefixText->isEmpty() && c->convertToString(argv[2])->isEmpty())
        toplevel()->throwTypeErrorArg(kIllegalPrefixError, prefixText);
    return c->newNamespaceFromAtoms(argv[1], argv[2], Namespace::kPublic)->toAtom();
}

Atom NamespaceClass::call(int32_t argc, Atom* argv)
{
    if (argc == 1 && isNamespaceAtom(argv[1]))
        return argv[1];
    return construct(argc, argv);
}

Atom NamespaceClass::getPrefix(Namespace* self, MethodEnv*) { return self->prefix(); }

String* NamespaceClass::getUri(Namespace* self, MethodEnv*) { return self->uri(); }

} // namespace razuvez
