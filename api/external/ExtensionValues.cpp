// The extension interface's values: numbers, booleans and texts read from
// handles, and new handles made of them.

#include <cmath>
#include <cstring>

#include "api/external/ExtensionInterfaceCall.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"

using coreplayer::api::ExtensionContextObject;
using coreplayer::api::InterfaceCall;
using razuvez::Atom;

namespace {

// An integral double below 2^53 in magnitude is an integer value.
constexpr double kLargestExactInteger = 9007199254740992.0;

// 7 outside a call, 5 without an out-pointer, 2 for a handle the call does
// not know.
ZREResult checkRead(ExtensionContextObject*& context, ZREObject object, const void* out)
{
    context = InterfaceCall::current();
    if (!context)
        return ZRE_WRONG_THREAD;
    // The pointer is tested before the handle, so a caller that sees ZRE_INVALID_OBJECT knows that
    // out is not null. ZREGetObjectAsBool depends on this order.
    if (!out)
        return ZRE_INVALID_ARGUMENT;
    if (!context->isValidHandle(object))
        return ZRE_INVALID_OBJECT;
    return ZRE_OK;
}

// Accepts the two number representations and converts nothing else: a boolean or a numeric string
// returns false and leaves number as it was.
bool numberOf(Atom value, double& number)
{
    if (razuvez::isIntAtom(value)) {
        number = double(razuvez::atomInt(value));
        return true;
    }
    if (razuvez::isDoubleAtom(value)) {
        number = razuvez::atomDouble(value);
        return true;
    }
    return false;
}

// The value is built before these checks run, so this suits only atoms that can be made without a
// context. Callers that need the context to make the atom look it up first.
ZREResult makeHandle(Atom value, ZREObject* object)
{
    ExtensionContextObject* context = InterfaceCall::current();
    if (!context)
        return ZRE_WRONG_THREAD;
    if (!object)
        return ZRE_INVALID_ARGUMENT;
    *object = context->valueToHandle(value);
    return ZRE_OK;
}

} // namespace

extern "C" {

ZREResult ZREGetObjectAsInt32(ZREObject object, int32_t* value)
{
    ExtensionContextObject* context = nullptr;
    if (const ZREResult refused = checkRead(context, object, value))
        return refused;
    double number = 0;
    if (!numberOf(ExtensionContextObject::handleToValue(object), number))
        return ZRE_TYPE_MISMATCH;
    // The range test is written as a negation so that NaN, which fails both comparisons, is
    // refused too. 7.0 passes and gives 7, while 7.5 and 2147483648.0 are mismatches; value is not
    // written for those.
    if (!(number >= -2147483648.0 && number <= 2147483647.0) || number != std::trunc(number))
        return ZRE_TYPE_MISMATCH;
    *value = int32_t(number);
    return ZRE_OK;
}

ZREResult ZREGetObjectAsDouble(ZREObject object, double* value)
{
    ExtensionContextObject* context = nullptr;
    if (const ZREResult refused = checkRead(context, object, value))
        return refused;
    double number = 0;
    // The result is stored even on a mismatch, where number still has its initial 0.
    const bool isNumber = numberOf(ExtensionContextObject::handleToValue(object), number);
    *value = number;
    return isNumber ? ZRE_OK : ZRE_TYPE_MISMATCH;
}

ZREResult ZREGetObjectAsBool(ZREObject object, uint32_t* value)
{
    ExtensionContextObject* context = nullptr;
    const ZREResult refused = checkRead(context, object, value);
    // An unknown handle still stores 0. The other refusals must not write, since value may be null
    // there.
    if (refused == ZRE_INVALID_OBJECT)
        *value = 0;
    if (refused)
        return refused;
    const Atom atom = ExtensionContextObject::handleToValue(object);
    *value = atom == razuvez::trueAtom ? 1 : 0;
    // Only a real boolean gives ZRE_OK. Any other value stores 0 and reports a mismatch, so the
    // number 1 is not read as true.
    return razuvez::isBooleanAtom(atom) ? ZRE_OK : ZRE_TYPE_MISMATCH;
}

ZREResult ZREGetObjectAsUTF8(ZREObject object, uint32_t* length, const uint8_t** value)
{
    ExtensionContextObject* context = nullptr;
    // Folds two out-pointers into the one that checkRead tests: if either is null, it sees null
    // and refuses the call.
    if (const ZREResult refused = checkRead(context, object, length && value ? value : nullptr))
        return refused;
    const Atom atom = ExtensionContextObject::handleToValue(object);
    if (!razuvez::isStringAtom(atom))
        return ZRE_TYPE_MISMATCH;
    const razuvez::StringUtf8View text(razuvez::atomString(atom));
    // The view is local to this function, so the extension gets a copy that lasts until the
    // current call level returns. For a five-letter ASCII text six bytes are copied, with the
    // terminator, and length is reported as 5.
    char* copy = context->allocateForCall(size_t(text.length()) + 1);
    if (!copy)
        return ZRE_INSUFFICIENT_MEMORY;
    std::memcpy(copy, text.c_str(), size_t(text.length()) + 1);
    *length = uint32_t(text.length());
    *value = reinterpret_cast<const uint8_t*>(copy);
    return ZRE_OK;
}

ZREResult ZRENewObjectFromInt32(int32_t value, ZREObject* object) { return makeHandle(razuvez::intAtom(value), object); }

ZREResult ZRENewObjectFromUint32(uint32_t value, ZREObject* object)
{
    // Widened to 64 bits first, so 4294967295 stays positive and does not become -1.
    return makeHandle(razuvez::intAtom(int64_t(value)), object);
}

ZREResult ZRENewObjectFromDouble(double value, ZREObject* object)
{
    ExtensionContextObject* context = InterfaceCall::current();
    if (!context)
        return ZRE_WRONG_THREAD;
    if (!object)
        return ZRE_INVALID_ARGUMENT;
    // Whole numbers become integer atoms: 3.0 is stored as 3. NaN fails the trunc comparison,
    // infinities fail the magnitude limit, and negative zero is excluded because an integer would
    // lose its sign; these stay doubles.
    const bool integral = value == std::trunc(value) && std::fabs(value) < kLargestExactInteger
                          && !(value == 0 && std::signbit(value));
    return makeHandle(integral ? razuvez::intAtom(int64_t(value)) : context->vmCore()->atomFromDouble(value), object);
}

ZREResult ZRENewObjectFromBool(uint32_t value, ZREObject* object)
{
    return makeHandle(razuvez::booleanAtom(value != 0), object);
}

ZREResult ZRENewObjectFromUTF8(uint32_t length, const uint8_t* value, ZREObject* object)
{
    ExtensionContextObject* context = InterfaceCall::current();
    if (!context)
        return ZRE_WRONG_THREAD;
    if (!value || !object)
        return ZRE_INVALID_ARGUMENT;
    const char* text = reinterpret_cast<const char*>(value);
    // Text ends at the given length or at the first zero byte, whichever comes first. For "hello"
    // both 5 and 6 use five bytes, so counting the terminator does no harm. A length of 0 makes an
    // empty string, but value must still not be null.
    const size_t used = length == 0 ? 0 : strnlen(text, length);
    razuvez::String* made = nullptr;
    Atom thrown = razuvez::undefinedAtom;
    // Creating the string may raise, so it runs guarded; on failure the thrown value is dropped
    // and object is not written.
    if (!InterfaceCall::run(
            context, [&] { made = context->vmCore()->newStringFromUtf8(text, int32_t(used)); }, thrown))
        return ZRE_SCRIPT_ERROR;
    *object = context->valueToHandle(made->toAtom());
    return ZRE_OK;
}

} // extern "C"
