// The extension interface's byte arrays: acquired, a ByteArray's bytes are
// the extension's until it releases them, across calls; meanwhile the
// functions that may run script answer ZRE_ILLEGAL_STATE.

#include "api/external/ExtensionInterfaceCall.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/VmObject.h"

using coreplayer::api::ExtensionContextObject;
using coreplayer::api::InterfaceCall;
using razuvez::Atom;

namespace {
constexpr auto kByteArrays = ExtensionContextObject::Acquired::kByteArray;
}

extern "C" {

ZREResult ZREAcquireByteArray(ZREObject object, ZREByteArrayInfo* byteArrayToSet)
{
    ExtensionContextObject* context = InterfaceCall::current();
    if (!context)
        return ZRE_WRONG_THREAD;
    if (!byteArrayToSet)
        return ZRE_INVALID_ARGUMENT;
    if (!context->isValidHandle(object))
        return ZRE_INVALID_OBJECT;
    const Atom value = ExtensionContextObject::handleToValue(object);
    if (!razuvez::isObjectAtom(value))
        return ZRE_TYPE_MISMATCH;
    razuvez::VmObject* target = razuvez::atomObject(value);
    if (!context->addAcquired(kByteArrays, target))
        return ZRE_ILLEGAL_STATE;
    if (!InterfaceCall::isInstanceOf(context, value, razuvez::builtin::classes::zephyl_utils_ByteArray)) {
        context->removeAcquired(kByteArrays, target);
        return ZRE_TYPE_MISMATCH;
    }
    razuvez::ByteArray& bytes = static_cast<razuvez::ByteArrayObject*>(target)->byteArray();
    Atom thrown = razuvez::undefinedAtom;
    uint32_t length = 0;
    uint8_t* data = nullptr;
    if (!InterfaceCall::run(
            context,
            [&] {
                length = bytes.length();
                if (length != 0)
                    data = bytes.dataPointer();
            },
            thrown)) {
        context->removeAcquired(kByteArrays, target);
        return ZRE_SCRIPT_ERROR;
    }
    byteArrayToSet->bytes = data;
    byteArrayToSet->length = data ? length : 0;
    return ZRE_OK;
}

ZREResult ZREReleaseByteArray(ZREObject object)
{
    ExtensionContextObject* context = InterfaceCall::current();
    if (!context)
        return ZRE_WRONG_THREAD;
    if (!context->isValidHandle(object))
        return ZRE_INVALID_OBJECT;
    const Atom value = ExtensionContextObject::handleToValue(object);
    if (!razuvez::isObjectAtom(value) || !context->removeAcquired(kByteArrays, razuvez::atomObject(value)))
        return ZRE_ILLEGAL_STATE;
    return ZRE_OK;
}

} // extern "C"
