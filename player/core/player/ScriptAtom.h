#pragma once

// The older script engine's 64-bit tagged value, as far as the player's name
// tables make and read it. The low three bits give the kind: 0 an integer
// shifted left by 3, 1 a boxed double, 2 the constants (2 undefined, 10 null,
// 18 false, 50 true), 3 an object handle, 4 a string, 5 an interned name, 6
// an object, 7 a boxed reference.

#include <cstdint>

namespace coreplayer {

class StringRep16;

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
    static constexpr uint64_t kUndefined = 2;
    static constexpr uint64_t kNull = 10;
    static constexpr uint64_t kFalse = 18;
    static constexpr uint64_t kTrue = 50;

    static ScriptAtom undefined() { return {kUndefined}; }
    static ScriptAtom null() { return {kNull}; }
    static ScriptAtom fromBool(bool b) { return {b ? kTrue : kFalse}; }
    static ScriptAtom fromInt(int32_t n) { return {uint64_t(int64_t(n)) << 3}; }
    static ScriptAtom fromName(StringRep16* name) { return {reinterpret_cast<uint64_t>(name) | kName}; }
    static ScriptAtom fromString(StringRep16* text) { return {reinterpret_cast<uint64_t>(text) | kString}; }
    // cell: a collector cell holding the double.
    static ScriptAtom fromBoxedDouble(const double* cell) { return {reinterpret_cast<uint64_t>(cell) | kBoxedDouble}; }

    Kind kind() const { return Kind(bits & 7); }
    bool isConstant() const { return kind() == kConstant; }
    int32_t asInt() const { return int32_t(int64_t(bits) >> 3); }
    double asBoxedDouble() const { return *reinterpret_cast<const double*>(bits & ~uint64_t(7)); }
    // The body of a name or a string.
    StringRep16* asText() const { return reinterpret_cast<StringRep16*>(bits & ~uint64_t(7)); }

    bool operator==(const ScriptAtom&) const = default;

    uint64_t bits;
};

} // namespace coreplayer
