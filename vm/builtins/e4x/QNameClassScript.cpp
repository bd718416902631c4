// The script half of QName: its initialisers, toString and valueOf, the
// function on QName.prototype; and the registration of the class and its
// getters.

#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/PrototypeFunctions.h"
#include "vm/builtins/e4x/QNameClass.h"
#include "vm/builtins/e4x/QNameObject.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

namespace methods = builtin::methods;

constexpr int32_t kErrIncompatibleReceiver = 1004;
// Versioned URIs of the builtin library end in one mark of this range.
constexpr char16_t kFirstVersionMark = 0xE000;
// Both ends of the range count as marks.
constexpr char16_t kLastVersionMark = 0xF8FF;

// The two script arguments are ignored here: QNameClass passes the namespace and name to the
// QNameObject constructor, so only the base initialiser is left to run.
Atom qnameConstructor(Atom self, Atom, Atom, MethodEnv* env)
{
    ClassClosure::runBaseInitialiser(env, self);
    return undefinedAtom;
}

Atom qnameClassInit(ClassClosure* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The class reports a length of 2, for its two arguments, namespace and name.
    frame.initProperty(builtinName(frame, "length"), self->toAtom(), intAtom(2));
    PrototypeFunctions prototype(frame, self);
    prototype.store("toString", methods::QName_closure_toString);
    // Comes after the store, so that toString is already on the prototype when its functions are
    // hidden.
    prototype.hideAll();
    return undefinedAtom;
}

String* withoutVersionMark(String* uri)
{
    const int32_t length = uri->length();
    // Without this check an empty URI would be read at index -1.
    if (length == 0)
        return uri;
    const char16_t last = uri->charCodeAtIndex(length - 1);
    if (last < kFirstVersionMark || last > kLastVersionMark)
        return uri;
    // Removes one unit only; a URI whose last unit lies outside the range comes back as the same
    // string.
    return uri->substring(0, length - 1);
}

// Has three outcomes: a null URI, meaning any namespace, gives "*::name", an empty URI gives the
// bare name, and any other gives "uri::name".
String* toString(QNameObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    VmCore* core = frame.core();
    String* localName = self->localName();
    const Atom uri = self->getURI();
    if (isNull(uri))
        return core->concatStrings(core->internLatin1("*::"), localName);
    String* text = withoutVersionMark(atomString(uri));
    // Tested after the mark is removed, so a URI made of nothing but a mark also gives the bare
    // name.
    if (text->isEmpty())
        return localName;
    return core->concatStrings(core->concatStrings(text, core->internLatin1("::")), localName);
}

QNameObject* valueOf(QNameObject* self, MethodEnv*) { return self; }

String* prototypeToString(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The prototype object is recognised by identity before the QName test, and answers the empty
    // string instead of reaching the error below.
    if (QNameClass::of(frame.toplevel())->prototype()->toAtom() == self)
        return frame.core()->emptyString();
    QNameObject* qname = QNameObject::fromAtom(self);
    // Relies on throwError not returning, because qname is null here and is used right after.
    if (!qname)
        frame.throwError(Toplevel::kTypeErrorClass, kErrIncompatibleReceiver,
                         frame.core()->internLatin1("QName.prototype.toString"));
    return toString(qname, env);
}

// Ties each function to its method index: first the two native getters, then the script bodies,
// then the class with its creator and its C++ types. The closure on the prototype and the toString
// method have separate entries, since the closure accepts any receiver and must check it itself.
const builtin::BuiltinBindings kQNameBindings{
    {
        builtin::native<&QNameClass::getLocalName>(methods::QName_localName_get),
        builtin::native<&QNameClass::getUri>(methods::QName_uri_get),
    },
    {
        builtin::compiled<&qnameConstructor>(methods::QName_iinit),
        builtin::compiled<&qnameClassInit>(methods::QName_cinit),
        builtin::compiled<&toString>(methods::QName_AS3_toString),
        builtin::compiled<&valueOf>(methods::QName_AS3_valueOf),
        builtin::compiled<&prototypeToString>(methods::QName_closure_toString),
    },
    {builtin::classBinding<&QNameClass::createClass, QNameClass, QNameObject>(builtin::classes::QName)}};

} // namespace

} // namespace razuvez
