#pragma once

// The script value: one 64-bit word whose low three bits give its kind. The
// pointer kinds carry the address of an 8-byte aligned collector object above
// the tag; a pointer kind with a zero address is that kind's null. Integers
// hold 61 significant bits above the tag.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace TVgc {
class GC;
}

namespace razuvez {

class Namespace;
class String;
class VmObject;

using Atom = uint64_t;

enum AtomKind : uint32_t {
    kUnusedAtomTag = 0,
    kObjectType = 1,
    kStringType = 2,
    kNamespaceType = 3,
    kSpecialType = 4,
    kBooleanType = 5,
    kIntptrType = 6,
    kDoubleType = 7,
};

constexpr Atom kAtomKindMask = 7;
constexpr Atom kAtomPointerMask = ~kAtomKindMask;

constexpr Atom nullObjectAtom = kObjectType;
constexpr Atom nullStringAtom = kStringType;
constexpr Atom nullNsAtom = kNamespaceType;
constexpr Atom undefinedAtom = kSpecialType;
constexpr Atom falseAtom = kBooleanType;
constexpr Atom trueAtom = (1 << 3) | kBooleanType;
constexpr Atom zeroIntAtom = kIntptrType;

constexpr uint32_t atomKind(Atom a) { return uint32_t(a & kAtomKindMask); }

// Any word below 4, 0 included, is a null; up to 4 also undefined.
constexpr bool isNull(Atom a) { return a < undefinedAtom; }
constexpr bool isNullOrUndefined(Atom a) { return a <= undefinedAtom; }

constexpr bool isObjectAtom(Atom a) { return atomKind(a) == kObjectType && a >= 8; }
constexpr bool isStringAtom(Atom a) { return atomKind(a) == kStringType && a >= 8; }
constexpr bool isNamespaceAtom(Atom a) { return atomKind(a) == kNamespaceType && a >= 8; }
constexpr bool isBooleanAtom(Atom a) { return atomKind(a) == kBooleanType; }
constexpr bool isIntAtom(Atom a) { return atomKind(a) == kIntptrType; }
constexpr bool isDoubleAtom(Atom a) { return atomKind(a) == kDoubleType; }
constexpr bool isNumberAtom(Atom a) { return atomKind(a) >= kIntptrType; }

// Objects, strings and namespaces are reference-counted; a double box is not.
constexpr bool isCountedAtom(Atom a) { return a >= 8 && atomKind(a) - 1 < 3; }
// The kinds whose store into a marked container must turn it gray again.
constexpr bool atomNeedsMarkingBarrier(Atom a) { return a >= 8 && (atomKind(a) - 1 < 3 || atomKind(a) == kDoubleType); }

inline void* atomPtr(Atom a) { return reinterpret_cast<void*>(a & kAtomPointerMask); }
inline VmObject* atomObject(Atom a) { return static_cast<VmObject*>(atomPtr(a)); }
inline String* atomString(Atom a) { return static_cast<String*>(atomPtr(a)); }
inline Namespace* atomNamespace(Atom a) { return static_cast<Namespace*>(atomPtr(a)); }
inline Atom atomFromPointer(const void* p, AtomKind kind) { return reinterpret_cast<Atom>(p) | kind; }

constexpr bool atomBoolean(Atom a) { return a == trueAtom; }
constexpr Atom booleanAtom(bool b) { return b ? trueAtom : falseAtom; }

// ---- Integer atoms -----------------------------------------------------------
//
// The payload has 61 bits and every reader accepts any of them; which values
// become integer atoms is the producer's rule:
// - atomFromDouble: int32 values only, never -0;
// - integer arithmetic on atoms: 54 bits, so that the value converts to a
//   double exactly;
// - boxing of native 64-bit values: any 61-bit signed value, unsigned values
//   below 2^60.

constexpr int kIntAtomBits = 61;
constexpr int kArithmeticIntAtomBits = 54;

constexpr bool fitsSignedBits(int64_t value, int bits)
{
    return (int64_t(uint64_t(value) << (64 - bits)) >> (64 - bits)) == value;
}
constexpr bool fitsIntAtom(int64_t value) { return fitsSignedBits(value, kIntAtomBits); }
constexpr bool fitsArithmeticIntAtom(int64_t value) { return fitsSignedBits(value, kArithmeticIntAtomBits); }
constexpr bool unsignedFitsIntAtom(uint64_t value) { return value < (uint64_t(1) << (kIntAtomBits - 1)); }

constexpr bool isInt32Value(int64_t value) { return int64_t(int32_t(value)) == value; }
constexpr bool isUint32Value(int64_t value) { return int64_t(uint32_t(value)) == value; }

constexpr int64_t atomInt(Atom a) { return int64_t(a) >> 3; }
// The value must fit 61 bits.
constexpr Atom intAtom(int64_t value) { return (uint64_t(value) << 3) | kIntptrType; }

constexpr bool atomIsInt32(Atom a) { return isIntAtom(a) && isInt32Value(atomInt(a)); }
constexpr bool atomIsUint32(Atom a) { return isIntAtom(a) && isUint32Value(atomInt(a)); }

// ---- Double atoms ------------------------------------------------------------

inline double atomDouble(Atom a)
{
    double value;
    std::memcpy(&value, atomPtr(a), sizeof value);
    return value;
}

// A new 8-byte collector block (no flags: pointer-free, uncounted, never
// finalised) holding the value, tagged as a double. Never shared or changed.
Atom boxDouble(TVgc::GC* gc, double value);

// ---- Store operations for atom-valued fields of collector objects ------------
//
// They keep the reference counts of objects, strings and namespaces and the
// incremental-marking invariant: a counted or boxed value stored into a
// container that marking already blackened turns the container gray again.

// container: the collector object that holds the slot.
void storeAtomWithBarrier(TVgc::GC* gc, const void* container, Atom* slot, Atom value);
// For a slot that holds nothing yet: no count to lower.
void initAtomSlot(TVgc::GC* gc, const void* container, Atom* slot, Atom value);
// Lowers the count of what the slot held and stores 0.
void clearAtomSlot(Atom* slot);
// Lower the counts and fill with 0, or with the null object atom 1.
void clearAtoms(Atom* atoms, size_t count);
void nullAtoms(Atom* atoms, size_t count);

} // namespace razuvez
