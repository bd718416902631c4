/*
 * Checks and converts the arguments that natives receive from script, and turns option names into
 * numbers and back. A failed check raises a script error through throwFormattedError, which does
 * not return, so code after a check can rely on it and the lookups need no result for the failing
 * case. Two styles of name table are served: plain C strings compared by content, and indexes into
 * the core's constant strings compared by identity after interning.
 */
#include <string>

#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/e4x/XmlListObject.h"
#include "vm/builtins/e4x/XmlObject.h"

namespace coreplayer {

namespace {

constexpr int32_t kErrTooFewArguments = 2001;
constexpr int32_t kErrWrongType = 2005;
constexpr int32_t kErrNull = 2007;
constexpr int32_t kErrNotAccepted = 2008;
constexpr int32_t kErrNegative = 2027;

// The constant strings "opaque" to "shader", in blend-mode order.
constexpr int32_t kFirstBlendModeString = 244;
// With 16 modes the run of indexes is 244 to 259, and an index less 244 is the mode's number.
constexpr int32_t kBlendModeCount = 16;

} // namespace

void PlayerToplevel::checkNotNull(const void* value, const char* name)
{
    // The name is turned into a script string only on failure, so a passing check allocates
    // nothing.
    if (!value)
        playerCore()->throwFormattedError(builtinClass(kTypeErrorClass), kErrNull,
                                          {playerCore()->newStringFromUtf8CString(name)});
}

void PlayerToplevel::checkNonNegative(int32_t value, const char* name)
{
    // Zero passes. A value of -1 raises with the parameter's name and the text "-1".
    if (value >= 0)
        return;
    PlayerVmCore* core = playerCore();
    core->throwFormattedError(builtinClass(kRangeErrorClass), kErrNegative,
                              {core->newStringFromUtf8CString(name),
                               core->newStringFromUtf8CString(std::to_string(value).c_str())});
}

void PlayerToplevel::checkArgumentCount(int32_t count, int32_t minimum)
{
    // Only the lower bound is tested; extra arguments pass. A count of 1 against a minimum of 2
    // reports "1" and then "2".
    if (count >= minimum)
        return;
    PlayerVmCore* core = playerCore();
    core->throwFormattedError(builtinClass(kArgumentErrorClass), kErrTooFewArguments,
                              {core->newStringFromUtf8CString(std::to_string(count).c_str()),
                               core->newStringFromUtf8CString(std::to_string(minimum).c_str())});
}

razuvez::ArrayObject* PlayerToplevel::asArray(razuvez::Atom value)
{
    // The tag is tested before the atom is treated as an object, since a number or string atom
    // holds no object to ask.
    return razuvez::isObjectAtom(value) ? razuvez::atomObject(value)->asArrayObject() : nullptr;
}

void PlayerToplevel::numberArrayToFloats(razuvez::Atom value, float* out, int32_t count)
{
    razuvez::ArrayObject* array = asArray(value);
    if (!array) {
        PlayerVmCore* core = playerCore();
        core->throwFormattedError(builtinClass(kArgumentErrorClass), kErrWrongType,
                                  {core->newStringFromUtf8CString("0"), core->newStringFromUtf8CString("Array")});
    }
    const uint32_t length = array->getLength();
    // The caller's buffer must have room for count floats, all of which are written. The array
    // [1.5, 2] with a count of 4 gives 1.5, 2, 0, 0, and elements beyond count are ignored.
    for (int32_t i = 0; i < count; ++i)
        out[i] = uint32_t(i) < length ? float(core()->convertToNumber(array->getByIndex(uint32_t(i)))) : 0.0f;
}

razuvez::String* PlayerToplevel::toRequestString(razuvez::Atom value)
{
    // XML is caught before the general conversion because convertToString on an element with
    // simple content would give its text alone: <a>x</a> would become "x" and lose its tags.
    if (razuvez::VmObject* xml = razuvez::VmCore::atomToXML(value))
        return static_cast<razuvez::XmlObject*>(xml)->toXMLString();
    if (razuvez::VmObject* list = razuvez::VmCore::atomToXMLList(value))
        return static_cast<razuvez::XmlListObject*>(list)->toXMLString();
    return core()->convertToString(value);
}

int32_t PlayerToplevel::lookupEnumString(std::span<const EnumName> table, const char* name, razuvez::String* text)
{
    // Null has to raise here, before the loop calls a method on the text.
    checkNotNull(text, name);
    for (const EnumName& row : table) {
        if (text->equalsLatin1(row.name))
            return row.value;
    }
    playerCore()->throwFormattedError(builtinClass(kArgumentErrorClass), kErrNotAccepted,
                                      {playerCore()->newStringFromUtf8CString(name)});
}

razuvez::String* PlayerToplevel::enumStringForValue(std::span<const EnumName> table, const char* name, int32_t value)
{
    // Rows are tried in table order, so where two names share a value the earlier one is the name
    // reported.
    for (const EnumName& row : table) {
        if (row.value == value)
            return playerCore()->newStringFromUtf8CString(row.name);
    }
    playerCore()->throwFormattedError(builtinClass(kArgumentErrorClass), kErrNotAccepted,
                                      {playerCore()->newStringFromUtf8CString(name)});
}

int32_t PlayerToplevel::lookupEnumConstant(std::span<const EnumConstant> table, const char* name,
                                           razuvez::String* text)
{
    checkNotNull(text, name);
    PlayerVmCore* core = playerCore();
    // Interning gives equal texts one string object, which is what makes the pointer comparison
    // below valid. Without it, a string built at run time would match no row even with the right
    // characters.
    razuvez::String* interned = core->internStringObject(text);
    for (const EnumConstant& row : table) {
        if (core->constantString(row.stringIndex) == interned)
            return row.value;
    }
    core->throwFormattedError(builtinClass(kArgumentErrorClass), kErrNotAccepted,
                              {core->newStringFromUtf8CString(name)});
}

int32_t PlayerToplevel::blendModeFromString(razuvez::String* text)
{
    PlayerVmCore* core = playerCore();
    // Null is let through to the loop, where it matches nothing, so it ends in error 2008 and not
    // in the 2007 that checkNotNull gives the other lookups.
    razuvez::String* interned = text ? core->internStringObject(text) : nullptr;
    for (int32_t mode = 0; mode < kBlendModeCount; ++mode) {
        // The text "normal" is found at index 245, when mode is 1, and 1 is returned.
        if (interned && core->constantString(kFirstBlendModeString + mode) == interned)
            return mode;
    }
    core->throwFormattedError(builtinClass(kArgumentErrorClass), kErrNotAccepted,
                              {core->newStringFromUtf8CString("blendMode")});
}

} // namespace coreplayer
