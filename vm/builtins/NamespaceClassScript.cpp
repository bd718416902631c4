// The script half of Namespace: its initialisers, the AS3 methods, the
// functions on Namespace.prototype; and the registration of the class.

#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/NamespaceClass.h"
#include "vm/builtins/PrototypeFunctions.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/Namespace.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

// The receiver of a prototype function as a namespace: TypeError 1009 for
// null, 1010 for undefined, 1034 for other values.
Namespace* receiverNamespace(CompiledFrame& frame, Atom self)
{
    // The null test guards atomNamespace; a null value falls through to the error for null below.
    if (isNamespaceAtom(self) && !isNull(self))
        return atomNamespace(self);
    if (isNull(self))
        frame.throwError(Toplevel::kTypeErrorClass, kErrNullObjectReference);
    if (self == undefinedAtom)
        frame.throwError(Toplevel::kTypeErrorClass, kErrUndefinedTerm);
    VmCore* core = frame.core();
    frame.throwError(Toplevel::kTypeErrorClass, kErrTypeCoercion, core->describeAtom(self),
                     core->internLatin1("Namespace"));
}

// Tells by identity whether the receiver is Namespace.prototype itself. It answers false if the
// class or its prototype does not exist yet.
bool isNamespacePrototype(CompiledFrame& frame, Atom self)
{
    ClassClosure* namespaceClass = ClassClosure::builtinClass(frame.toplevel(), ClassClosure::kNamespaceClassId);
    VmObject* prototype = namespaceClass ? namespaceClass->prototype() : nullptr;
    return prototype && prototype->toAtom() == self;
}

// The prefix and URI parameters go unused, because NamespaceClass::construct has already built the
// value from them; only the base initialiser runs.
Atom namespaceConstructor(Namespace* self, Atom, Atom, MethodEnv* env)
{
    ClassClosure::runBaseInitialiser(env, self->toAtom());
    return undefinedAtom;
}

// Gives the class object its length of 2, for prefix and URI, then fills the prototype.
Atom namespaceClassInit(ClassClosure* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    frame.initProperty(frame.publicName("length"), self->toAtom(), intAtom(2));
    PrototypeFunctions prototype(frame, self);
    prototype.store("valueOf", builtin::methods::Namespace_closure_valueOf);
    prototype.store("toString", builtin::methods::Namespace_closure_toString);
    // Hiding comes after both stores so that it covers valueOf and toString.
    prototype.hideAll();
    return undefinedAtom;
}

// Serves both AS3 valueOf and AS3 toString, so the two give the same string. The receiver arrives
// as a Namespace, which is why no check is made here, unlike in prototypeUri.
String* uriOf(Namespace* self, MethodEnv*) { return self->uri(); }

// ---- Functions on Namespace.prototype ----------------------------------------------

String* prototypeUri(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The prototype is an ordinary object and not a namespace, so it must be caught before
    // receiverNamespace, which would throw a TypeError for it. It answers the empty string.
    if (isNamespacePrototype(frame, self))
        return frame.core()->emptyString();
    return receiverNamespace(frame, self)->uri();
}

namespace methods = builtin::methods;

// The natives of NamespaceClass go in the first list and the functions above in the second. uriOf
// and prototypeUri each appear under two method ids, so a change to either alters both valueOf and
// toString.
const builtin::BuiltinBindings kNamespaceBindings{
    {
        builtin::native<&NamespaceClass::getPrefix>(methods::Namespace_prefix_get),
        builtin::native<&NamespaceClass::getUri>(methods::Namespace_uri_get),
    },
    {
        builtin::compiled<&namespaceConstructor>(methods::Namespace_iinit),
        builtin::compiled<&namespaceClassInit>(methods::Namespace_cinit),
        builtin::compiled<&uriOf>(methods::Namespace_AS3_valueOf),
        builtin::compiled<&uriOf>(methods::Namespace_AS3_toString),
        builtin::compiled<&prototypeUri>(methods::Namespace_closure_valueOf),
        builtin::compiled<&prototypeUri>(methods::Namespace_closure_toString),
    },
    {builtin::classBinding<&NamespaceClass::createClass, NamespaceClass>(builtin::classes::Namespace)},
};

} // namespace

} // namespace razuvez
