// The extension interface's arrays and vectors: their length and elements,
// through the objects' own operations, so that a fixed vector refuses a
// new length and a typed one a value that does not fit.

#include "api/external/ExtensionInterfaceCall.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmObject.h"

using coreplayer::api::ExtensionContextObject;
using coreplayer::api::InterfaceCall;
using razuvez::Atom;

namespace {

constexpr uint32_t kErrFixedLength = 1126;
constexpr uint32_t kErrOutOfMemory = 1000;

constexpr uint32_t kSequenceClasses[] = {
    razuvez::builtin::classes::Array,
    razuvez::builtin::classes::__AS3___vec_Vector,
    razuvez::builtin::classes::__AS3___vec_Vector_object,
    razuvez::builtin::classes::__AS3___vec_Vector_int,
    razuvez::builtin::classes::__AS3___vec_Vector_uint,
    razuvez::builtin::classes::__AS3___vec_Vector_double,
};

bool isSequence(ExtensionContextObject* context, Atom value)
{
    for (uint32_t classId : kSequenceClasses) {
        if (InterfaceCall::isInstanceOf(context, value, classId))
            return true;
    }
    return false;
}

// 7; 5 for a missing out-pointer when one is needed; 8; 2; 3 for anything
// but a non-null array or vector.
ZREResult checkSequence(ExtensionContextObject*& context, ZREObject handle, bool outMissing)
{
    context = InterfaceCall::current();
    if (!context)
        return ZRE_WRONG_THREAD;
    if (outMissing)
        return ZRE_INVALID_ARGUMENT;
    if (context->anythingAcquired())
        return ZRE_ILLEGAL_STATE;
    if (!context->isValidHandle(handle))
        return ZRE_INVALID_OBJECT;
    const Atom value = ExtensionContextObject::handleToValue(handle);
    if (!razuvez::isObjectAtom(value) || !isSequence(context, value))
        return ZRE_TYPE_MISMATCH;
    return ZRE_OK;
}

razuvez::VmObject* sequenceOf(ZREObject handle)
{
    return razuvez::atomObject(ExtensionContextObject::handleToValue(handle));
}

// A RangeError is an index out of range; anything else the script's error.
ZREResult elementFailure(ExtensionContextObject* context, Atom thrown)
{
    return InterfaceCall::isInstanceOf(context, thrown, razuvez::Toplevel::kRangeErrorClass) ? ZRE_INVALID_ARGUMENT
                                                                                           : ZRE_SCRIPT_ERROR;
}

} // namespace

extern "C" {

ZREResult ZREGetArrayLength(ZREObject arrayOrVector, uint32_t* length)
{
    ExtensionContextObject* context = nullptr;
    if (const ZREResult refused = checkSequence(context, arrayOrVector, !length))
        return refused;
    Atom thrown = razuvez::undefinedAtom;
    uint32_t read = 0;
    if (!InterfaceCall::run(context, [&] { read = sequenceOf(arrayOrVector)->getLengthProperty(); }, thrown))
        return ZRE_SCRIPT_ERROR;
    *length = read;
    return ZRE_OK;
}

ZREResult ZRESetArrayLength(ZREObject arrayOrVector, uint32_t length)
{
    ExtensionContextObject* context = nullptr;
    if (const ZREResult refused = checkSequence(context, arrayOrVector, false))
        return refused;
    Atom thrown = razuvez::undefinedAtom;
    if (InterfaceCall::run(context, [&] { sequenceOf(arrayOrVector)->setLengthProperty(length); }, thrown))
        return ZRE_OK;
    uint32_t id = 0;
    if (!InterfaceCall::isInstanceOf(context, thrown, razuvez::Toplevel::kErrorClass)
        || !InterfaceCall::errorIdOf(context, thrown, id))
        return ZRE_SCRIPT_ERROR;
    if (id == kErrFixedLength)
        return ZRE_READ_ONLY;
    return id == kErrOutOfMemory ? ZRE_INSUFFICIENT_MEMORY : ZRE_SCRIPT_ERROR;
}

ZREResult ZREGetArrayElementAt(ZREObject arrayOrVector, uint32_t index, ZREObject* value)
{
    ExtensionContextObject* context = nullptr;
    if (const ZREResult refused = checkSequence(context, arrayOrVector, !value))
        return refused;
    Atom thrown = razuvez::undefinedAtom;
    Atom element = razuvez::undefinedAtom;
    if (!InterfaceCall::run(context, [&] { element = sequenceOf(arrayOrVector)->getByIndex(index); }, thrown))
        return elementFailure(context, thrown);
    *value = context->valueToHandle(element);
    return ZRE_OK;
}

ZREResult ZRESetArrayElementAt(ZREObject arrayOrVector, uint32_t index, ZREObject value)
{
    ExtensionContextObject* context = nullptr;
    if (const ZREResult refused = checkSequence(context, arrayOrVector, false))
        return refused;
    if (!context->isValidHandle(value))
        return ZRE_INVALID_OBJECT;
    const Atom element = ExtensionContextObject::handleToValue(value);
    Atom thrown = razuvez::undefinedAtom;
    if (InterfaceCall::run(context, [&] { sequenceOf(arrayOrVector)->setByIndex(index, element); }, thrown))
        return ZRE_OK;
    return elementFailure(context, thrown);
}

} // extern "C"
