// Access to vector elements by name and their enumeration.

#include <cmath>

#include "vm/builtins/vector/VectorBaseObject.h"
#include "vm/core/CompatibilityFlags.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace razuvez {

namespace {

// Raised for a name that is neither an element nor found on the prototypes, and for number names
// while the compatibility bit is clear.
constexpr int32_t kErrPropertyNotFound = 1069;
// Compatibility bit 2: numbers that are no index are out of range.
constexpr uint16_t kNumberNamesOutOfRange = 1 << 2;

// Only the first character counts: "-x" and "1x" pass here and are sorted out later by the
// conversion to a number, while ".5" and "+1" fail and stay ordinary names.
bool startsLikeANumber(String* s)
{
    if (s->length() == 0)
        return false;
    const char16_t first = s->charCodeAtIndex(0);
    return first == u'-' || (first >= u'0' && first <= u'9');
}

} // namespace

// Gives Index only for whole values from 0 to 2147483647: 3.0 is index 3, 1.5 and 3000000000.0 are
// NonNegativeNumber, -2.0 is NegativeNumber. The index field is 0 whenever the kind is not Index.
VectorBaseObject::ClassifiedName VectorBaseObject::classifyNumber(double number)
{
    if (std::isnan(number))
        return {NameKind::NoNumber, 0};
    const bool integral = number == std::trunc(number) && number >= -2147483648.0 && number <= 2147483647.0;
    if (integral && number >= 0)
        return {NameKind::Index, uint32_t(number)};
    return {number < 0 ? NameKind::NegativeNumber : NameKind::NonNegativeNumber, 0};
}

VectorBaseObject::ClassifiedName VectorBaseObject::classifyName(Atom name)
{
    if (isIntAtom(name)) {
        // An int atom can be an index up to 4294967295, a wider range than classifyNumber accepts
        // for doubles.
        const int64_t value = atomInt(name);
        if (value >= 0 && value <= 4294967295LL)
            return {NameKind::Index, uint32_t(value)};
        return {value < 0 ? NameKind::NegativeNumber : NameKind::NonNegativeNumber, 0};
    }
    if (!isStringAtom(name))
        return {NameKind::NoNumber, 0};
    String* s = atomString(name);
    uint32_t index = 0;
    if (s->parseArrayIndex(index))
        return {NameKind::Index, index};
    if (!startsLikeANumber(s))
        return {NameKind::NoNumber, 0};
    // "1x" converts to NaN and so becomes NoNumber; "1.5" becomes NonNegativeNumber.
    return classifyNumber(core()->convertToNumber(name));
}

bool VectorBaseObject::numbersAreIndexes() const
{
    return (core()->currentContextFlags()->word() & kNumberNamesOutOfRange) != 0;
}

void VectorBaseObject::refuseNumberName(Atom name, bool write)
{
    if (numbersAreIndexes())
        throwIndexOutOfRange(core()->internAtom(name), getLength());
    if (write)
        throwCannotCreate(name);
    toplevel()->throwReferenceErrorOnTraits(kErrPropertyNotFound, core()->internAtom(name), traits());
}

// The first prototype whose own table has the name answers.
Atom VectorBaseObject::readFromPrototypes(Atom name)
{
    // Tells a name stored with the value undefined from a name that is absent; only the latter
    // throws.
    bool found = false;
    const Atom value = searchDelegateChain(delegate(), normaliseName(name), found);
    if (!found)
        toplevel()->throwReferenceErrorOnTraits(kErrPropertyNotFound, core()->internAtom(name), traits());
    return value;
}

Atom VectorBaseObject::getByAtom(Atom name)
{
    const ClassifiedName classified = classifyName(name);
    switch (classified.kind) {
    case NameKind::Index: return getByIndex(classified.index);
    // refuseNumberName ends in a throw on each path, so control does not run on into the next
    // case.
    case NameKind::NonNegativeNumber: refuseNumberName(name, false);
    case NameKind::NegativeNumber:
        // With the bit clear, a negative number is looked up on the prototypes like any plain
        // name.
        if (numbersAreIndexes())
            refuseNumberName(name, false);
        return readFromPrototypes(name);
    default: return readFromPrototypes(name);
    }
}

void VectorBaseObject::setByAtom(Atom name, Atom value)
{
    const ClassifiedName classified = classifyName(name);
    if (classified.kind == NameKind::Index) {
        setByIndex(classified.index, value);
        return;
    }
    if (classified.kind == NameKind::NoNumber)
        throwCannotCreate(name);
    refuseNumberName(name, true);
}

bool VectorBaseObject::hasByAtom(Atom name)
{
    const ClassifiedName classified = classifyName(name);
    switch (classified.kind) {
    case NameKind::Index: return hasByIndex(classified.index);
    // No prototype search, in step with getByAtom, which refuses such names without one.
    case NameKind::NonNegativeNumber: return false;
    case NameKind::NegativeNumber:
        if (numbersAreIndexes())
            return false;
        return VmObject::hasByAtom(name);
    default: return VmObject::hasByAtom(name);
    }
}

// The cursor is the element index plus one, and 0 ends the enumeration: with length 2, starting
// from 0, the calls give 1, 2, 0.
int32_t VectorBaseObject::nextIndex(int32_t index)
{
    return uint32_t(index) < getLength() ? index + 1 : 0;
}

Atom VectorBaseObject::nameAtIndex(int32_t index)
{
    return index >= 1 && uint32_t(index) <= getLength() ? intAtom(index - 1) : nullStringAtom;
}

Atom VectorBaseObject::valueAtIndex(int32_t index)
{
    return index >= 1 && uint32_t(index) <= getLength() ? getByIndex(uint32_t(index - 1)) : undefinedAtom;
}

} // namespace razuvez
