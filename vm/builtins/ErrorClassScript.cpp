// The script half of Error and its subclasses, compiled ahead of time, and
// the registration of the error classes with the builtin block.

#include "vm/abc/Traits.h"
#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ErrorClass.h"
#include "vm/builtins/NativeErrorClass.h"
#include "vm/core/ErrorObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {

namespace {

namespace classes = builtin::classes;
namespace methods = builtin::methods;

// Asks the table to get or create the class, so callers need not check whether it has been made.
ClassClosure* builtinErrorClass(CompiledFrame& frame, uint32_t classId)
{
    // Only class objects are ever stored in the builtin class table.
    return static_cast<ClassClosure*>(frame.toplevel()->builtinClasses()->getOrCreateClass(classId));
}

// The environment of the base class's constructor, as a super call in a
// constructor reaches it.
MethodEnv* baseInitEnv(MethodEnv* env) { return env->dispatchTable()->base()->initEnv(); }

Atom stringAtom(CompiledFrame& frame, const char* text) { return frame.core()->internLatin1(text)->toAtom(); }

// Only a string of length zero counts. Undefined, null and 0 are not empty here, so toString still
// prints them after the colon.
bool isEmptyString(Atom value) { return isStringAtom(value) && atomString(value)->isEmpty(); }

// ---- Error -----------------------------------------------------------------------

Atom errorClassInit(ClassClosure* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    frame.initProperty(frame.publicName("length"), self->toAtom(), intAtom(1));
    // The cast relies on the ErrorClass constructor, which makes Error's prototype with the error
    // instance factory. The subclasses have plain objects there, so they need an initialiser of
    // their own.
    auto* prototype = static_cast<ErrorObject*>(self->prototype());
    prototype->setName(stringAtom(frame, "Error"));
    prototype->setMessage(stringAtom(frame, "Error"));
    const Multiname toStringName = frame.publicName("toString");
    frame.setProperty(toStringName, prototype->toAtom(), frame.newFunction(methods::Error_closure_toString));
    // Keeps toString out of enumeration of the prototype and of the errors that delegate to it.
    // The property is stored first, then its flag is changed.
    prototype->setEnumerableByAtom(toStringName.name()->toAtom(), false);
    return undefinedAtom;
}

// The constructor body of Error, also called directly by the subclass constructors below, which
// pass the environment of Error's constructor instead of their own. The message is stored
// unconverted; only the id is converted, so an undefined id becomes 0.
Atom errorInstanceInit(ErrorObject* self, Atom message, Atom id, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Object's constructor, which would run first, leaves an instance as it is.
    self->setMessage(message);
    self->setErrorId(frame.toInt32(id));
    // Error's own prototype, whichever class is being constructed.
    const Atom errorPrototype = builtinErrorClass(frame, classes::Error)->prototype()->toAtom();
    // The name is read from the prototype at construction and copied into the instance. A script
    // that changes Error.prototype.name therefore affects errors made later, not those that
    // already exist.
    self->setName(frame.getProperty(frame.publicName("name"), errorPrototype));
    return undefinedAtom;
}

int32_t errorIdGetter(ErrorObject* self, MethodEnv*) { return self->errorId(); }

// Looks up the message, fills its placeholders from the rest arguments, constructs the given type
// with the text and the index, and throws the result. There is no return statement because control
// leaves through throwValue.
Atom errorThrowError(ClassClosure*, VmObject* type, uint32_t index, const Atom* rest, int32_t restCount,
                     MethodEnv* env)
{
    CompiledFrame frame(env);
    String* message = frame.core()->getErrorMessage(int32_t(index));
    String* text = ErrorClass::fillPlaceholders(frame.core(), message, rest, restCount);
    // A null type has no object to take an atom from, so the null atom is handed to construct in
    // its place.
    const Atom typeValue = type ? type->toAtom() : nullObjectAtom;
    frame.throwValue(frame.construct(typeValue, text->toAtom(), aotIntToAtom(frame.link(), index)));
}

String* errorPrototypeToString(Atom receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    Traits* errorTraits = builtinErrorClass(frame, classes::Error)->instanceTraits();
    // A receiver that is not an error raises a TypeError here, which is what makes the cast below
    // valid. Null passes the coercion as a value of a reference type, so it needs the separate
    // check before the object is read.
    const Atom self = ClassClosure::coerceTo(frame.toplevel(), receiver, errorTraits);
    if (isNull(self))
        aotThrowNullReference(env);
    const ErrorObject* error = static_cast<ErrorObject*>(atomObject(self));
    // The name "RangeError" with the message "too big" gives "RangeError: too big"; with an empty
    // message it gives "RangeError" alone, without the colon.
    if (isEmptyString(error->message()))
        return frame.coerceToString(error->name());
    String* named = aotConcatStrings(frame.link(), frame.toString(error->name()), frame.core()->internLatin1(": "));
    return aotConcatStrings(frame.link(), named, frame.toString(error->message()));
}

// ---- The standard subclasses -------------------------------------------------------

Atom nativeErrorClassInit(ClassClosure* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    frame.initProperty(frame.publicName("length"), self->toAtom(), intAtom(1));
    // The name comes from the instance Traits, so one function serves all the standard subclasses:
    // for RangeError it stores "RangeError". The prototype is a plain object, so this is an
    // ordinary property, not a call of setName.
    frame.setProperty(frame.publicName("name"), self->prototype()->toAtom(), self->instanceTraits()->name()->toAtom());
    return undefinedAtom;
}

// The constructor of one standard subclass, with the class fixed at compile time. The class is not
// taken from the receiver, so an instance of a script class extending TypeError also starts with
// the name held by TypeError's prototype.
template <uint32_t ClassId>
Atom nativeErrorInstanceInit(ErrorObject* self, Atom message, Atom id, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Must come before the name is set: Error's constructor writes its own prototype's name,
    // "Error", and the lines below replace it. In the opposite order every such error would be
    // called "Error".
    errorInstanceInit(self, message, id, baseInitEnv(env));
    const Atom ownPrototype = builtinErrorClass(frame, ClassId)->prototype()->toAtom();
    self->setName(frame.getProperty(frame.publicName("name"), ownPrototype));
    return undefinedAtom;
}

// ---- The classes of zephyl.errors ------------------------------------------------------

Atom emptyClassInit(ClassClosure*, MethodEnv*) { return undefinedAtom; }

// IOError, MemoryError and IllegalOperationError.
Atom errorsPackageInstanceInit(ErrorObject* self, String* message, int32_t id, MethodEnv* env)
{
    // The parameters arrive already typed and are only boxed again for Error's constructor. No
    // name is set afterwards, so these errors keep the one read from Error's prototype.
    CompiledFrame frame(env);
    return errorInstanceInit(self, frame.toAtom(message), intAtom(id), baseInitEnv(env));
}

// This class is one level further from Error, so the environment moves up twice: once here and
// once in errorsPackageInstanceInit. Passing env unchanged would run Error's constructor with the
// environment of the class in between.
Atom eofErrorInstanceInit(ErrorObject* self, String* message, int32_t id, MethodEnv* env)
{
    CompiledFrame frame(env);
    return errorsPackageInstanceInit(self, message, id, baseInitEnv(env));
}

// ---- Registration ----------------------------------------------------------------------

// Error's instances hold the declared slots in their native part.
constexpr NativeClassBinding errorClassBinding()
{
    // The values are matched to the fields by position, so their order matters. The class side
    // gives its size twice, while the instance side gives its size and then the offset of the
    // slots, which lies inside the object.
    return NativeClassBinding{&ErrorClass::createClass,
                              int32_t(classes::Error),
                              uint16_t(sizeof(ErrorClass)),
                              uint16_t(sizeof(ErrorClass)),
                              uint16_t(sizeof(ErrorObject)),
                              ErrorObject::kSlotsOffset(),
                              0,
                              0,
                              0,
                              0};
}

// The standard subclasses share one class factory and one class object type, so the class id is
// all that tells their bindings apart.
template <uint32_t ClassId>
NativeClassBinding nativeErrorClassBinding()
{
    return builtin::classBinding<&NativeErrorClass::createClass, NativeErrorClass>(int32_t(ClassId));
}

// Three lists: natives, compiled methods and class bindings. A standard subclass needs an entry
// for its class initialiser, one for its constructor and one class binding. The id given to
// nativeErrorInstanceInit must belong to the same class as the method beside it; a mismatch would
// still compile, but would give the errors another class's name. The zephyl.errors classes have
// method entries only and name no class factory here, although their constructors also expect an
// ErrorObject as receiver.
const builtin::BuiltinBindings kErrorBindings{
    {
        builtin::native<&ErrorClass::nativeGetErrorMessage>(methods::Error_static_getErrorMessage),
        builtin::native<&ErrorObject::nativeGetStackTrace>(methods::Error_getStackTrace),
    },
    {
        builtin::compiled<&errorClassInit>(methods::Error_cinit),
        builtin::compiled<&errorInstanceInit>(methods::Error_iinit),
        builtin::compiled<&errorIdGetter>(methods::Error_errorID_get),
        builtin::compiled<&errorThrowError>(methods::Error_static_throwError),
        builtin::compiled<&errorPrototypeToString>(methods::Error_closure_toString),
        builtin::compiled<&nativeErrorClassInit>(methods::DefinitionError_cinit),
        builtin::compiled<&nativeErrorClassInit>(methods::EvalError_cinit),
        builtin::compiled<&nativeErrorClassInit>(methods::RangeError_cinit),
        builtin::compiled<&nativeErrorClassInit>(methods::ReferenceError_cinit),
        builtin::compiled<&nativeErrorClassInit>(methods::SecurityError_cinit),
        builtin::compiled<&nativeErrorClassInit>(methods::SyntaxError_cinit),
        builtin::compiled<&nativeErrorClassInit>(methods::TypeError_cinit),
        builtin::compiled<&nativeErrorClassInit>(methods::URIError_cinit),
        builtin::compiled<&nativeErrorClassInit>(methods::VerifyError_cinit),
        builtin::compiled<&nativeErrorClassInit>(methods::UninitializedError_cinit),
        builtin::compiled<&nativeErrorClassInit>(methods::ArgumentError_cinit),
        builtin::compiled<&nativeErrorInstanceInit<classes::DefinitionError>>(methods::DefinitionError_iinit),
        builtin::compiled<&nativeErrorInstanceInit<classes::EvalError>>(methods::EvalError_iinit),
        builtin::compiled<&nativeErrorInstanceInit<classes::RangeError>>(methods::RangeError_iinit),
        builtin::compiled<&nativeErrorInstanceInit<classes::ReferenceError>>(methods::ReferenceError_iinit),
        builtin::compiled<&nativeErrorInstanceInit<classes::SecurityError>>(methods::SecurityError_iinit),
        builtin::compiled<&nativeErrorInstanceInit<classes::SyntaxError>>(methods::SyntaxError_iinit),
        builtin::compiled<&nativeErrorInstanceInit<classes::TypeError>>(methods::TypeError_iinit),
        builtin::compiled<&nativeErrorInstanceInit<classes::URIError>>(methods::URIError_iinit),
        builtin::compiled<&nativeErrorInstanceInit<classes::VerifyError>>(methods::VerifyError_iinit),
        builtin::compiled<&nativeErrorInstanceInit<classes::UninitializedError>>(methods::UninitializedError_iinit),
        builtin::compiled<&nativeErrorInstanceInit<classes::ArgumentError>>(methods::ArgumentError_iinit),
        builtin::compiled<&emptyClassInit>(methods::zephyl_errors_IOError_cinit),
        builtin::compiled<&emptyClassInit>(methods::zephyl_errors_MemoryError_cinit),
        builtin::compiled<&emptyClassInit>(methods::zephyl_errors_IllegalOperationError_cinit),
        builtin::compiled<&emptyClassInit>(methods::zephyl_errors_EOFError_cinit),
        builtin::compiled<&errorsPackageInstanceInit>(methods::zephyl_errors_IOError_iinit),
        builtin::compiled<&errorsPackageInstanceInit>(methods::zephyl_errors_MemoryError_iinit),
        builtin::compiled<&errorsPackageInstanceInit>(methods::zephyl_errors_IllegalOperationError_iinit),
        builtin::compiled<&eofErrorInstanceInit>(methods::zephyl_errors_EOFError_iinit),
    },
    {
        errorClassBinding(),
        nativeErrorClassBinding<classes::DefinitionError>(),
        nativeErrorClassBinding<classes::EvalError>(),
        nativeErrorClassBinding<classes::RangeError>(),
        nativeErrorClassBinding<classes::ReferenceError>(),
        nativeErrorClassBinding<classes::SecurityError>(),
        nativeErrorClassBinding<classes::SyntaxError>(),
        nativeErrorClassBinding<classes::TypeError>(),
        nativeErrorClassBinding<classes::URIError>(),
        nativeErrorClassBinding<classes::VerifyError>(),
        nativeErrorClassBinding<classes::UninitializedError>(),
        nativeErrorClassBinding<classes::ArgumentError>(),
    }};

} // namespace

} // namespace razuvez
