/*
 * Builds, reads and replaces tagged 64-bit script values, whose low three bits are a tag beside a
 * pointer or a small payload. The setters let go of the old value through clear, and assign and
 * setObject also raise the count of a counted new one. Readers first go through seen, which looks
 * inside a name-binding box, so that bound and plain values read alike.
 */
#include "player/core/player/ScriptAtom.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "player/core/legacy/ScriptClipObject.h"
#include "player/core/legacy/ScriptObjectHandle.h"
#include "player/core/legacy/ScriptValueBox.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/StringRep16.h"
#include "player/core/util/ZephylString16.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

// The versions from which undefined and null read as NaN instead of 0.
constexpr int32_t kFirstVersionWithNaNForEmpty = 7;

// A fresh heap byte rather than a literal, so that the copy methods can return it as a buffer of
// the caller's own.
char* emptyText()
{
    auto* text = static_cast<char*>(TVgc::systemAlloc(1, 0));
    text[0] = 0;
    return text;
}

// Decimal or 0x-hexadecimal text, blanks around it allowed; NaN otherwise.
double textToNumber(StringRep16* text)
{
    char* utf8 = text ? text->toUtf8CopyCached() : nullptr;
    if (!utf8)
        return std::nan("");
    const char* start = utf8;
    while (*start == ' ' || *start == '\t' || *start == '\n' || *start == '\r')
        ++start;
    char* end = nullptr;
    // Hexadecimal digits are read from past the prefix: "0x1F" parses "1F" and gives 31.
    const bool hex = start[0] == '0' && (start[1] == 'x' || start[1] == 'X');
    double value = hex ? double(std::strtoll(start + 2, &end, 16)) : std::strtod(start, &end);
    // No digits at all gives NaN, as for an empty text or a bare "0x". Text left over after the
    // trailing blanks does too: "12px" stops at the "p".
    if (end == start || (hex && end == start + 2))
        value = std::nan("");
    while (end && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r'))
        ++end;
    if (end && *end)
        value = std::nan("");
    TVgc::systemFree(utf8);
    return value;
}

void raiseCount(ScriptAtom value)
{
    // The tag bits are masked off to reach the object; atoms without a count pass through
    // untouched.
    if (value.isCounted())
        static_cast<TVgc::RCObject*>(reinterpret_cast<void*>(value.bits & ~uint64_t(7)))->incrementRef();
}

void lowerCount(ScriptAtom value)
{
    if (value.isCounted())
        static_cast<TVgc::RCObject*>(reinterpret_cast<void*>(value.bits & ~uint64_t(7)))->decrementRef();
}

} // namespace

ScriptAtom ScriptAtom::fromInt(int32_t n, CorePlayer& player)
{
    return fitsInline(n) ? fromInt(n) : fromDouble(player, n);
}

ScriptAtom ScriptAtom::fromDouble(CorePlayer& player, double x)
{
    int32_t truncated;
    // The bounds are tested first because casting a double that int32_t cannot hold is undefined.
    // NaN takes 0 here but compares unequal to it below, so it is boxed.
    if (std::isnan(x))
        truncated = 0;
    else if (x >= 2147483647.0)
        truncated = INT32_MAX;
    else if (x <= -2147483648.0)
        truncated = INT32_MIN;
    else
        truncated = int32_t(x);
    // Shifting up and back keeps the 29 bits an inline integer has. 268435455 survives and is
    // stored inline; 268435456 folds to -268435456, differs from x and goes to a boxed double, as
    // 1.5 does.
    const int32_t folded = int32_t(uint32_t(truncated) << 3) >> 3;
    if (double(folded) == x)
        return fromInt(folded);
    auto* cell = static_cast<double*>(player.gc()->allocate(sizeof(double), 0));
    *cell = x;
    return fromBoxedDouble(cell);
}

ScriptAtom ScriptAtom::fromStringChars(const ZephylString16& text)
{
    return fromString(text.body());
}

ScriptAtom ScriptAtom::fromUtf8(CorePlayer& player, const char* text, int32_t swfVersion)
{
    // Null text is undefined only below version 6; from 6 on it goes through the string conversion
    // like other text.
    if (!text && swfVersion < 6)
        return undefined();
    return fromString(ZephylString16::fromCString(player, text, swfVersion).body());
}

ScriptAtom ScriptAtom::fromObject(ScriptObject* object)
{
    // An object that is not accessible now reads as undefined, just as null does.
    if (!object || !object->accessibleNow())
        return undefined();
    if (ScriptThread* thread = object->scriptThread())
        return fromScriptThread(*object->player(), *thread);
    return {reinterpret_cast<uint64_t>(object) | kObject};
}

ScriptAtom ScriptAtom::fromScriptThread(CorePlayer& player, ScriptThread& thread)
{
    // A clip is named through its object's handle, not by a direct pointer; toObject resolves the
    // handle on each use.
    ScriptObjectHandle* handle = ScriptClipObject::forThread(player, thread)->getHandle();
    return {reinterpret_cast<uint64_t>(handle) | kObjectHandle};
}

ScriptAtom ScriptAtom::newObject(CorePlayer& player)
{
    return fromObject(ScriptObject::create(player, 0));
}

ScriptAtom ScriptAtom::newArray(CorePlayer& player)
{
    ScriptObject* array = ScriptObject::create(player, 0);
    // An array is a plain script object whose kind is changed after creation.
    array->setKind(ScriptObject::kArrayKind);
    return fromObject(array);
}

ScriptAtom ScriptAtom::seen() const
{
    // Opens one box only; boundValue stores an already opened value, so the boxes it makes do not
    // nest.
    if (ScriptValueBox* box = asBox())
        return box->value;
    return *this;
}

int32_t ScriptAtom::valueKind() const
{
    const ScriptAtom value = seen();
    // Constants share one tag, so their low five bits tell undefined, null and the booleans apart;
    // for other values the tag itself is the kind.
    return value.kind() == kConstant ? int32_t(value.bits & 31) : int32_t(value.kind());
}

ScriptObject* ScriptAtom::asObject() const
{
    // A clip's handle gives null here; use toObject where clips must be found as well.
    const ScriptAtom value = seen();
    return value.kind() == kObject ? reinterpret_cast<ScriptObject*>(value.bits & ~uint64_t(7)) : nullptr;
}

ScriptObject* ScriptAtom::toObject(bool lenient) const
{
    if (ScriptObjectHandle* handle = asHandle())
        return handle->resolve(lenient);
    return asObject();
}

ScriptThread* ScriptAtom::scriptThread() const
{
    ScriptObject* object = toObject(true);
    return object ? object->scriptThread() : nullptr;
}

bool ScriptAtom::isNonEmptyName() const
{
    const ScriptAtom value = seen();
    // Bits below 8 hold a tag with no pointer, so this test must come before asText is followed.
    return value.kind() == kName && value.bits >= 8 && value.asText()->length() > 0;
}

double ScriptAtom::toNumber(CorePlayer& player) const
{
    const ScriptAtom value = seen();
    switch (value.valueKind()) {
    case kIntegerKind:
        return value.asInt();
    case kNumberKind:
        return value.bits >= 8 ? value.asBoxedDouble() : 0;
    case kBooleanKind:
        return value.bits == kTrue ? 1 : 0;
    case kUndefinedKind:
    case kNullKind:
        return player.currentSwfVersion() >= kFirstVersionWithNaNForEmpty ? std::nan("") : 0;
    case kStringKind:
    case kNameKind:
        return value.bits >= 8 ? textToNumber(value.asText()) : std::nan("");
    default:
        // Objects convert through their own methods, which need script.
        return std::nan("");
    }
}

int32_t ScriptAtom::toRoundedInt(CorePlayer& player) const
{
    const double x = toNumber(player);
    if (!std::isfinite(x))
        return 0;
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. Results beyond int32_t stop at
    // its limits, while NaN and the infinities have already given 0.
    const double rounded = std::round(x);
    if (rounded >= 2147483647.0)
        return INT32_MAX;
    if (rounded <= -2147483648.0)
        return INT32_MIN;
    return int32_t(rounded);
}

char* ScriptAtom::toUtf8Copy() const
{
    const ScriptAtom value = seen();
    // Values that are not text are not converted: a number gives the empty text, and the result is
    // not null.
    if (value.bits < 8 || !value.isText())
        return emptyText();
    char* text = value.asText()->toUtf8Copy();
    return text ? text : emptyText();
}

char* ScriptAtom::toUtf8CopyWide() const
{
    const ScriptAtom value = seen();
    if (value.bits < 8 || !value.isText())
        return emptyText();
    char* text = value.asText()->toUtf8CopyCached();
    return text ? text : emptyText();
}

ScriptAtom ScriptAtom::boundName() const
{
    ScriptValueBox* box = asBox();
    return box ? ScriptAtom(box->name) : undefined();
}

void ScriptAtom::clear()
{
    const ScriptAtom old = *this;
    // The atom turns undefined before the count drops, so that whatever the release sets off does
    // not find it still naming the old object.
    bits = kUndefined;
    lowerCount(old);
}

void ScriptAtom::assign(const ScriptAtom& source)
{
    if (&source == this)
        return;
    // The source may lie inside the object that clear releases, so its value is copied first.
    // Raising the new count before lowering the old keeps an object alive when both atoms name it
    // and this one held the last count.
    const ScriptAtom value = source;
    raiseCount(value);
    clear();
    bits = value.bits;
}

void ScriptAtom::setStringRep(StringRep16* text)
{
    clear();
    bits = fromStringRep(text).bits;
}

void ScriptAtom::setStringChars(const ZephylString16& text)
{
    clear();
    bits = fromStringChars(text).bits;
}

void ScriptAtom::setUtf8(CorePlayer& player, const char* text, int32_t swfVersion)
{
    clear();
    bits = fromUtf8(player, text, swfVersion).bits;
}

void ScriptAtom::setDouble(CorePlayer& player, double x)
{
    clear();
    bits = fromDouble(player, x).bits;
}

void ScriptAtom::setInt(CorePlayer& player, int32_t n)
{
    clear();
    bits = fromInt(n, player).bits;
}

void ScriptAtom::setBool(bool b)
{
    clear();
    bits = fromBool(b).bits;
}

void ScriptAtom::setNull()
{
    clear();
    bits = kNull;
}

void ScriptAtom::setObject(ScriptObject* object)
{
    clear();
    // A null object leaves the atom undefined from the clear above, not null.
    if (!object)
        return;
    // The count is raised on the converted atom, which for a clip carries the handle and not the
    // object passed in.
    const ScriptAtom value = fromObject(object);
    raiseCount(value);
    bits = value.bits;
}

void ScriptAtom::setNewObject(CorePlayer& player)
{
    setObject(ScriptObject::create(player, 0));
}

void ScriptAtom::setNewArray(CorePlayer& player)
{
    setObject(newArray(player).asObject());
}

ScriptAtom ScriptAtom::boundValue(CorePlayer& player, ScriptAtom current, ScriptAtom name)
{
    // Only a name with a pointer behind it makes a box; otherwise the value comes back bare, and a
    // binding that current had is dropped.
    if (name.kind() == kName && name.bits >= 8) {
        ScriptValueBox* box = ScriptValueBox::create(player.gc());
        box->value.assign(current.seen());
        box->name.assign(name);
        return {reinterpret_cast<uint64_t>(box) | kReference};
    }
    return current.seen();
}

void ScriptAtom::setBoundName(CorePlayer& player, ScriptAtom name)
{
    // The box takes its own hold on the value before assign clears this atom, so the value
    // outlives the swap.
    assign(boundValue(player, *this, name));
}

} // namespace coreplayer
