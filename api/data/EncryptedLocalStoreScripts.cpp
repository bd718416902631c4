// The script half of EncryptedLocalStore: the name and data checks, and the
// result codes of the natives turned into the errors they stand for.

#include <iterator>

#include "api/ApiIndices.h"
#include "api/data/EncryptedLocalStoreClass.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Store = EncryptedLocalStoreClass;

// Ties one result code to the error it raises. errorClass is an index for Toplevel::builtinClass,
// not a class object.
struct CodeError {
    int32_t code;
    int32_t errorClass;
    const char* message;
};

// Rows are found by their code, so their order is free. kSuccess has no row because
// processErrorCode returns before it searches.
constexpr CodeError kCodeErrors[] = {
    {Store::kOutOfMemory, razuvez::Toplevel::kMemoryErrorClass, "EncryptedLocalStore is out of memory"},
    {Store::kSignatureInvalid, razuvez::Toplevel::kIllegalOperationErrorClass, ""},
    {Store::kPassedInPublisherId, razuvez::Toplevel::kErrorClass,
        "EncryptedLocalStore may not use publisher IDs passed in from XDT"},
    {Store::kDatabaseAccessError, razuvez::Toplevel::kIOErrorClass, "EncryptedLocalStore database access error"},
    {Store::kInternalError, razuvez::Toplevel::kIOErrorClass, "EncryptedLocalStore internal error"},
    {Store::kNotSupported, razuvez::Toplevel::kIOErrorClass,
        "EncryptedLocalStore is not supported on the current platform"},
    {Store::kVersionMismatch, razuvez::Toplevel::kIOErrorClass, "EncryptedLocalStore version mismatch"},
    {Store::kDigestComputationError, razuvez::Toplevel::kIllegalOperationErrorClass,
        "An error was encountered while computing the application's digest."},
    {Store::kDigestCheckError, razuvez::Toplevel::kIllegalOperationErrorClass,
        "The EncryptedLocalStore item belongs to an app with a different digest."},
};

// The position decides the value: entry i becomes i + 1. The name at index 0 gets 1,
// kDatabaseAccessError, and the one at index 7 gets 8, kNotSupported. The order must therefore
// follow the Result enum, and a name inserted in the middle would shift the values of those after
// it.
const char* kConstantNames[] = {
    "ENCRYPTEDLOCALSTORE_DATABASE_ACCESS_ERROR",
    "ENCRYPTEDLOCALSTORE_INTERNAL_ERROR",
    "ENCRYPTEDLOCALSTORE_OUTOFMEMORY_ERROR",
    "ENCRYPTEDLOCALSTORE_PUBLISHERIDERROR_SIGINVALID",
    "ENCRYPTEDLOCALSTORE_PUBLISHERIDERROR_PASSEDIN_PUBID",
    "ENCRYPTEDLOCALSTORE_APPHASH_COMPUTATION_ERROR",
    "ENCRYPTEDLOCALSTORE_APPHASH_CHECK_ERROR",
    "ENCRYPTEDLOCALSTORE_NOT_SUPPORTED_ERROR",
    "ENCRYPTEDLOCALSTORE_VERSION_MISMATCH",
};

// The constants are the codes 1 to 9 in order.
Atom storeClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    for (size_t i = 0; i < std::size(kConstantNames); ++i)
        frame.initProperty(frame.publicName(kConstantNames[i]), self->toAtom(), razuvez::intAtom(int32_t(i + 1)));
    return razuvez::undefinedAtom;
}

// Returns for kSuccess and throws for any other code, so what follows a call to it runs on success
// alone.
void processErrorCode(razuvez::CompiledFrame& frame, int32_t code)
{
    if (code == Store::kSuccess)
        return;
    // These stand for a code without a row: 10, for instance, would raise a plain Error with this
    // message.
    int32_t errorClass = razuvez::Toplevel::kErrorClass;
    const char* message = "general internal error";
    for (const CodeError& row : kCodeErrors) {
        if (row.code == code) {
            errorClass = row.errorClass;
            message = row.message;
        }
    }
    // The error is built by constructing the class with the message as its argument, as script's
    // own new would do it.
    const Atom classValue = frame.toplevel()->builtinClass(errorClass)->toAtom();
    frame.throwValue(frame.construct(classValue, frame.core()->internCString(message)->toAtom()));
}

void checkName(razuvez::String* name, razuvez::MethodEnv* env)
{
    // Null has to be ruled out before length() is called on the name; the second test relies on
    // the first throw not returning.
    if (!name)
        env->toplevel()->throwArgumentErrorCString(razuvez::kErrNullArgument, "name");
    if (name->length() == 0)
        env->toplevel()->throwArgumentErrorCString(razuvez::kErrEmptyStringArgument, "name");
}

// Both arguments are checked before the native runs, so a null name or null data is reported ahead
// of a missing privilege. Empty data is accepted and stored.
Atom setItem(razuvez::ClassClosure* self, razuvez::String* name, razuvez::ByteArrayObject* data, bool stronglyBound,
    razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    checkName(name, env);
    if (!data)
        env->toplevel()->throwArgumentErrorCString(razuvez::kErrNullArgument, "data");
    processErrorCode(frame, Store::setItemNative(self, name, data, stronglyBound, env));
    return razuvez::undefinedAtom;
}

// Lets the native fill a fresh ByteArray. The native answers kSuccess for a missing item and
// leaves the array empty, so length 0 is the sign of absence here, and an item stored with no
// bytes reads as null too.
razuvez::ByteArrayObject* getItem(razuvez::ClassClosure* self, razuvez::String* name, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    checkName(name, env);
    auto* byteArrayClass =
        static_cast<razuvez::ClassClosure*>(env->toplevel()->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray));
    auto* bytes = static_cast<razuvez::ByteArrayObject*>(byteArrayClass->constructObject());
    processErrorCode(frame, Store::getItemNative(self, name, bytes, env));
    return bytes->byteArray().length() != 0 ? bytes : nullptr;
}

// Removing a name that is not stored raises no error, since the item store counts it as success.
Atom removeItem(razuvez::ClassClosure* self, razuvez::String* name, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    checkName(name, env);
    processErrorCode(frame, Store::removeItemNative(self, name, env));
    return razuvez::undefinedAtom;
}

Atom reset(razuvez::ClassClosure* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The native answers kSuccess on each of its paths, so the error script can see from here is
    // the privilege refusal thrown inside it.
    processErrorCode(frame, Store::resetNative(self, env));
    return razuvez::undefinedAtom;
}

// The first list binds the natives, the second the script-level functions above, which also call
// the natives directly from C++. isSupported has no script half and goes straight to its native.
// The third list, where kClipboardBindings names its class binding, is empty.
const ApiBindings kEncryptedLocalStoreBindings{
    {
        native<&Store::isSupported>(methods::zephyl_data_EncryptedLocalStore_static_isSupported_get),
        native<&Store::setItemNative>(methods::zephyl_data_EncryptedLocalStore_static_private_setItemNative),
        native<&Store::getItemNative>(methods::zephyl_data_EncryptedLocalStore_static_private_getItemNative),
        native<&Store::removeItemNative>(methods::zephyl_data_EncryptedLocalStore_static_private_removeItemNative),
        native<&Store::resetNative>(methods::zephyl_data_EncryptedLocalStore_static_private_resetNative),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_data_EncryptedLocalStore>>(methods::EncryptedLocalStore_as_init),
        compiled<&storeClassInit>(methods::zephyl_data_EncryptedLocalStore_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_data_EncryptedLocalStore_iinit),
        compiled<&setItem>(methods::zephyl_data_EncryptedLocalStore_static_setItem),
        compiled<&getItem>(methods::zephyl_data_EncryptedLocalStore_static_getItem),
        compiled<&removeItem>(methods::zephyl_data_EncryptedLocalStore_static_removeItem),
        compiled<&reset>(methods::zephyl_data_EncryptedLocalStore_static_reset),
    },
    {}};

} // namespace

} // namespace coreplayer::api
