#pragma once

// The older script engine's 64-bit tagged value. The low three bits are the
// tag: 0 an integer shifted left by 3 (29-bit signed values only), 1 a
// collector cell holding a double, 2 the constants (2 undefined, 10 null, 18
// false, 50 true), 3 an object handle, 4 a string, 5 an interned name, 6 an
// object, 7 a bound value (a ScriptValueBox that names the text-field
// variable the value is bound to).
//
// The kind of a value looks through a box first; then it is the tag, except
// for constants, whose kind is their low five bits. Objects and boxes are
// counted: a slot that owns a reference changes their counts when it is
// written (clear, assign and the set operations); the plain constructors
// and the word itself count nothing.

#include <cstdint>

namespace coreplayer {

class CorePlayer;
class ScriptObject;
class ScriptObjectHandle;
class ScriptThread;
class ScriptValueBox;
class StringRep16;
class ZephylString16;

struct ScriptAtom {
    enum Kind : uint8_t {
        kInteger = 0,
        kBoxedDouble = 1,
        kConstant = 2,
        kObjectHandle = 3,
        kString = 4,
        kName = 5,
        kObject = 6,
        kReference = 7,
    };
    // The kinds of values seen through a box.
    enum ValueKind : int32_t {
        kIntegerKind = 0,
        kNumberKind = 1,
        kUndefinedKind = 2,
        kHandleKind = 3,
        kStringKind = 4,
        kNameKind = 5,
        kObjectKind = 6,
        kNullKind = 10,
        kBooleanKind = 18,
    };
    static constexpr uint64_t kUndefined = 2;
    static constexpr uint64_t kNull = 10;
    static constexpr uint64_t kFalse = 18;
    static constexpr uint64_t kTrue = 50;
    static constexpr int32_t kLargestInline = 268435455;
    static constexpr int32_t kSmallestInline = -268435456;

    // ---- Words without counting --------------------------------------------

    static ScriptAtom undefined() { return {kUndefined}; }
    static ScriptAtom null() { return {kNull}; }
    static ScriptAtom fromBool(bool b) { return {b ? kTrue : kFalse}; }
    static bool fitsInline(int32_t n) { return n >= kSmallestInline && n <= kLargestInline; }
    // For values known to fit 29 bits (levels, indices of small tables).
    static ScriptAtom fromInt(int32_t n) { return {uint64_t(int64_t(int32_t(uint32_t(n) << 3)))}; }
    // Any int32: a number cell for those that do not fit inline.
    static ScriptAtom fromInt(int32_t n, CorePlayer& player);
    // An integer when x is one that fits inline (so -0 reads 0), else a new
    // number cell; NaN and fractions always get a cell.
    static ScriptAtom fromDouble(CorePlayer& player, double x);
    static ScriptAtom fromName(StringRep16* name) { return {reinterpret_cast<uint64_t>(name) | kName}; }
    static ScriptAtom fromString(StringRep16* text) { return {reinterpret_cast<uint64_t>(text) | kString}; }
    static ScriptAtom fromStringRep(StringRep16* text) { return fromString(text); }
    static ScriptAtom fromStringChars(const ZephylString16& text);
    // Null text below version 6 leaves undefined, which callers start from;
    // from 6 it is the empty string.
    static ScriptAtom fromUtf8(CorePlayer& player, const char* text, int32_t swfVersion);
    // cell: a collector cell holding the double.
    static ScriptAtom fromBoxedDouble(const double* cell) { return {reinterpret_cast<uint64_t>(cell) | kBoxedDouble}; }
    // Undefined for null and for an object the running script may not
    // reach; a timeline's object gives its handle.
    static ScriptAtom fromObject(ScriptObject* object);
    // The handle of the timeline's object, which is made on first use.
    static ScriptAtom fromScriptThread(CorePlayer& player, ScriptThread& thread);
    static ScriptAtom newObject(CorePlayer& player);
    static ScriptAtom newArray(CorePlayer& player);
    static ScriptAtom copyRaw(const ScriptAtom& slot) { return slot; }

    // ---- Reading -------------------------------------------------------------

    Kind kind() const { return Kind(bits & 7); }
    bool isConstant() const { return kind() == kConstant; }
    int32_t asInt() const { return int32_t(int64_t(bits) >> 3); }
    double asBoxedDouble() const { return *reinterpret_cast<const double*>(bits & ~uint64_t(7)); }
    // The body of a name or a string.
    StringRep16* asText() const { return reinterpret_cast<StringRep16*>(bits & ~uint64_t(7)); }

    // The value itself, a box's value for a bound one.
    ScriptAtom seen() const;
    int32_t valueKind() const;
    bool isNumeric() const { return (valueKind() >> 1) == 0; }
    bool isText() const { return (valueKind() >> 1) == 2; }
    bool isEmpty() const { return valueKind() == kUndefinedKind || valueKind() == kNullKind; }
    bool isUndefined() const { return valueKind() == kUndefinedKind; }
    // Tags whose target the slot's reference counts.
    bool isCounted() const { return bits >= 8 && (bits & 6) == 6; }
    // The payload with the tag removed, through a box.
    void* pointer() const { return reinterpret_cast<void*>(seen().bits & ~uint64_t(7)); }
    // The object of an object value (through a box); null for other kinds.
    ScriptObject* asObject() const;
    // The live object of an object value, or of a handle (refused by the
    // sandbox unless lenient); null for other kinds.
    ScriptObject* toObject(bool lenient = false) const;
    ScriptObjectHandle* asHandle() const
    {
        const ScriptAtom value = seen();
        return value.kind() == kObjectHandle && value.bits >= 8
                   ? reinterpret_cast<ScriptObjectHandle*>(value.bits & ~uint64_t(7))
                   : nullptr;
    }
    // The timeline of the clip object a handle or object value names; null
    // for every other value.
    ScriptThread* scriptThread() const;
    ScriptValueBox* asBox() const
    {
        return kind() == kReference ? reinterpret_cast<ScriptValueBox*>(bits & ~uint64_t(7)) : nullptr;
    }
    // The only names setting, watching and installing accept.
    bool isNonEmptyName() const;
    // Numbers directly; other kinds by the player's conversion rules.
    double toNumber(CorePlayer& player) const;
    // Finite (NaN and infinities give 0), rounded half away from zero.
    int32_t toRoundedInt(CorePlayer& player) const;
    // New NUL-terminated copies for TVgc::systemFree: a text made for a
    // movie below version 6 gives its code-page bytes, others UTF-8; the
    // wide form is always UTF-8. Non-texts give an empty text.
    char* toUtf8Copy() const;
    char* toUtf8CopyWide() const;
    // The variable path of a bound value, else undefined.
    ScriptAtom boundName() const;

    // ---- Counted slots outside the collector's barriers -----------------------

    void clear();
    // Nothing when source is this slot.
    void assign(const ScriptAtom& source);
    void setStringRep(StringRep16* text);
    void setStringChars(const ZephylString16& text);
    void setUtf8(CorePlayer& player, const char* text, int32_t swfVersion);
    void setDouble(CorePlayer& player, double x);
    void setInt(CorePlayer& player, int32_t n);
    void setBool(bool b);
    void setNull();
    // Null leaves undefined.
    void setObject(ScriptObject* object);
    void setNewObject(CorePlayer& player);
    void setNewArray(CorePlayer& player);
    // A name binds the value to that variable path; anything else unbinds.
    void setBoundName(CorePlayer& player, ScriptAtom name);
    // What a slot holding current receives when bound to name: a new box
    // for a name, the plain value for anything else.
    static ScriptAtom boundValue(CorePlayer& player, ScriptAtom current, ScriptAtom name);

    bool operator==(const ScriptAtom&) const = default;

    uint64_t bits;
};

} // namespace coreplayer
