/*
 * Decides loose and strict equality, ordering and type membership for atoms. Loose equality
 * converts one operand per pass and loops until a rule settles the pair, while strict equality
 * converts neither. Both compare int and double atoms by numeric value, because one number can be
 * stored either way. Type tests first look up the atom's tag in a bit table, then check the
 * numeric range, and only then walk an object's traits. The remaining helpers test an object's
 * builtin kind and return null or false for atoms that are not objects.
 */
#include <cmath>

#include "vm/abc/Traits.h"
#include "vm/builtins/e4x/QNameObject.h"
#include "vm/builtins/e4x/XmlListObject.h"
#include "vm/builtins/e4x/XmlNode.h"
#include "vm/builtins/e4x/XmlObject.h"
#include "vm/core/Namespace.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"

namespace razuvez {

namespace {

// Ordinals must stay below 32, or the shift is undefined.
constexpr uint32_t kindBit(BuiltinType type) { return uint32_t(1) << uint32_t(type); }

// The builtin kinds every value of an atom kind belongs to; index 0 stands
// for every null word.
constexpr uint32_t kKindMatch[8] = {
    kindBit(BuiltinType::Null),
    kindBit(BuiltinType::Object),
    kindBit(BuiltinType::Object) | kindBit(BuiltinType::String),
    kindBit(BuiltinType::Namespace) | kindBit(BuiltinType::Object),
    kindBit(BuiltinType::Void),
    kindBit(BuiltinType::Boolean) | kindBit(BuiltinType::Object),
    kindBit(BuiltinType::Number) | kindBit(BuiltinType::Object),
    kindBit(BuiltinType::Number) | kindBit(BuiltinType::Object),
};

// Null words are gathered at index 0 whatever tag they carry, so a null string doesn't count as a
// String.
uint32_t kindMatchIndex(Atom a) { return isNull(a) ? 0 : atomKind(a); }

// The atom must be a number; anything but an int is read as a boxed double.
double numberValue(Atom a) { return isIntAtom(a) ? double(atomInt(a)) : atomDouble(a); }

bool isStringOrNumber(Atom a) { return isStringAtom(a) || isNumberAtom(a); }

// Attribute, text and CDATA nodes.
constexpr uint32_t kTextLikeNodeBits = 0xE;

bool xmlEquals(VmCore* core, XmlObject* a, XmlObject* b)
{
    // Text is compared when one side is an attribute, text or CDATA node and the other has simple
    // content; otherwise the trees are compared node by node.
    const bool byString = ((a->nodeClass() & kTextLikeNodeBits) && b->hasSimpleContent())
        || ((b->nodeClass() & kTextLikeNodeBits) && a->hasSimpleContent());
    if (byString)
        return core->convertToString(a->toAtom())->equals(core->convertToString(b->toAtom()));
    return a->getNode()->deepEquals(core, a->toplevel(), b->getNode());
}

bool qnameEquals(QNameObject* a, QNameObject* b)
{
    const Atom uriA = a->getURI();
    const Atom uriB = b->getURI();
    // The URI need not be a string. Identical words match at once, and only two string atoms are
    // compared by content.
    if (uriA != uriB && !(isStringAtom(uriA) && isStringAtom(uriB) && atomString(uriA)->equals(atomString(uriB))))
        return false;
    // Compared by pointer, so names with equal text match only if they share one String.
    return a->localName() == b->localName();
}

bool objectEquals(VmCore* core, Atom a, Atom b)
{
    if (a == b)
        return true;
    XmlObject* xmlA = XmlObject::fromAtom(a);
    XmlObject* xmlB = XmlObject::fromAtom(b);
    if (xmlA && xmlB)
        return xmlEquals(core, xmlA, xmlB);
    QNameObject* nameA = QNameObject::fromAtom(a);
    QNameObject* nameB = QNameObject::fromAtom(b);
    // Objects that are neither two XML values nor two QNames are equal only by identity, which was
    // settled at the top.
    return nameA && nameB && qnameEquals(nameA, nameB);
}

bool hasSimpleXmlContent(Atom a)
{
    const XmlObject* xml = XmlObject::fromAtom(a);
    return xml && xml->hasSimpleContent();
}

bool sameKindEquals(VmCore* core, Atom a, Atom b)
{
    switch (atomKind(a)) {
    case kObjectType:
        return objectEquals(core, a, b);
    case kStringType:
        // The pointers are followed only when neither word is null, as both may have the string
        // tag and one still be null.
        return a == b || (!isNull(a) && !isNull(b) && atomString(a)->equals(atomString(b)));
    case kNamespaceType:
        return a == b || (!isNull(a) && !isNull(b) && atomNamespace(a)->equals(atomNamespace(b)));
    case kDoubleType:
        // Two boxes holding the same number are equal, and NaN is unequal even to its own box.
        return atomDouble(a) == atomDouble(b);
    default:
        // Booleans, undefined and ints keep their value in the word itself, so comparing words is
        // enough.
        return a == b;
    }
}

// Namespaces count as the same only when they are one object, XML values
// when they stand for one node.
bool sameKindStrictEquals(Atom a, Atom b)
{
    if (atomKind(a) == kObjectType && a != b) {
        // Two different XML objects may wrap one node. Without a node on the left, distinct
        // objects are unequal.
        const XmlNode* node = VmCore::atomToXMLNode(a);
        return node && node == VmCore::atomToXMLNode(b);
    }
    // strictEquals has already dealt with null words, so both strings can be followed here.
    if (atomKind(a) == kStringType)
        return a == b || atomString(a)->equals(atomString(b));
    if (atomKind(a) == kDoubleType)
        return atomDouble(a) == atomDouble(b);
    return a == b;
}

// NaN fails the truncation test because it differs from itself; infinity passes that one and fails
// the range.
bool fitsInt32(double value) { return value == std::trunc(value) && value >= -2147483648.0 && value <= 2147483647.0; }
bool fitsUint32(double value) { return value == std::trunc(value) && value >= 0 && value <= 4294967295.0; }

} // namespace

Atom VmCore::equals(Atom a, Atom b)
{
    for (;;) {
        // Lists go first, ahead of the tag comparison, so a list on either side applies its own
        // equality.
        if (XmlListObject* list = XmlListObject::fromAtom(a))
            return booleanAtom(list->equals(b));
        if (XmlListObject* list = XmlListObject::fromAtom(b))
            return booleanAtom(list->equals(a));
        if (atomKind(a) == atomKind(b))
            return booleanAtom(sameKindEquals(this, a, b));
        // Needed because null and undefined have different tags.
        if (isNullOrUndefined(a) && isNullOrUndefined(b))
            return trueAtom;
        if (isNumberAtom(a) && isNumberAtom(b))
            return booleanAtom(numberValue(a) == numberValue(b));
        if (isNumberAtom(a) && isStringAtom(b))
            return booleanAtom(numberValue(a) == atomString(b)->toNumber());
        if (isStringAtom(a) && isNumberAtom(b))
            return booleanAtom(atomString(a)->toNumber() == numberValue(b));
        if (hasSimpleXmlContent(a) || hasSimpleXmlContent(b))
            return booleanAtom(convertToString(a)->equals(convertToString(b)));
        // A boolean becomes 0 or 1 and the loop starts over. For true and "1" the next pass
        // compares int 1 with the string's number 1 and answers true.
        if (isBooleanAtom(a))
            a = intAtom(atomBoolean(a) ? 1 : 0);
        else if (isBooleanAtom(b))
            b = intAtom(atomBoolean(b) ? 1 : 0);
        else if (isStringOrNumber(a) && isObjectAtom(b))
            b = toPrimitive(b);
        else if (isStringOrNumber(b) && isObjectAtom(a))
            a = toPrimitive(a);
        else
            return falseAtom;
    }
}

Atom VmCore::strictEquals(Atom a, Atom b)
{
    // Nulls equal each other whatever their tags, so this comes before the tag comparison.
    if (isNull(a) || isNull(b))
        return booleanAtom(isNull(a) && isNull(b));
    if (atomKind(a) == atomKind(b))
        return booleanAtom(sameKindStrictEquals(a, b));
    // Int 1 and a boxed 1.0 have different tags but are the same number.
    if (isNumberAtom(a) && isNumberAtom(b))
        return booleanAtom(numberValue(a) == numberValue(b));
    return falseAtom;
}

Atom VmCore::compareLessThan(Atom a, Atom b)
{
    if (isIntAtom(a) && isIntAtom(b))
        return booleanAtom(atomInt(a) < atomInt(b));
    // The left operand is converted before the right, an order that shows if default values have
    // side effects.
    a = toPrimitive(a);
    b = toPrimitive(b);
    if (isStringAtom(a) && isStringAtom(b))
        return booleanAtom(atomString(b)->compareRange(atomString(a)) < 0);
    const double left = convertToNumber(a);
    const double right = convertToNumber(b);
    // Undefined rather than false marks an unordered pair, so a caller deriving >= by negating the
    // result can tell the two apart.
    if (std::isnan(left) || std::isnan(right))
        return undefinedAtom;
    return booleanAtom(left < right);
}

bool VmCore::atomIsOfType(Atom a, Traits* type)
{
    if (!type)
        return true;
    const BuiltinType kind = type->builtinType();
    // Settles the types that a whole tag belongs to, such as Object for strings and Number for
    // ints.
    if (kKindMatch[kindMatchIndex(a)] & kindBit(kind))
        return true;
    // Int and Uint depend on the value, not on its storage: a boxed 5.0 is an Int, 5.5 is neither,
    // and 3000000000 is a Uint only.
    if (isDoubleAtom(a) || isIntAtom(a)) {
        const double value = numberValue(a);
        if (kind == BuiltinType::Int)
            return fitsInt32(value);
        if (kind == BuiltinType::Uint)
            return fitsUint32(value);
        return false;
    }
    if (!isObjectAtom(a))
        return false;
    return atomObject(a)->traits()->isSubtypeOf(type);
}

// Checks the object's own traits and doesn't walk the base chain.
bool atomIsBuiltinKind(Atom a, BuiltinType kind)
{
    if (!isObjectAtom(a))
        return false;
    const Traits* traits = atomObject(a)->traits();
    return traits && traits->builtinType() == kind;
}

bool VmCore::atomBuiltinKindIn(Atom a, uint32_t kindMask)
{
    if (!isObjectAtom(a))
        return false;
    const Traits* traits = atomObject(a)->traits();
    // An object without traits counts as the kind with ordinal 0, so it matches when the mask has
    // its lowest bit set.
    const uint32_t bit = traits ? kindBit(traits->builtinType()) : 1u;
    return (kindMask & bit) != 0;
}

bool VmCore::isAtomIndexedObject(Atom a)
{
    if (!isObjectAtom(a))
        return false;
    const Traits* traits = atomObject(a)->traits();
    return traits && traits->hasOutOfLineDynamicTable();
}

VmObject* VmCore::atomToXMLList(Atom a)
{
    return atomIsBuiltinKind(a, BuiltinType::XMLList) ? atomObject(a) : nullptr;
}

VmObject* VmCore::atomToXML(Atom a) { return atomIsBuiltinKind(a, BuiltinType::XML) ? atomObject(a) : nullptr; }

VmObject* VmCore::atomToQName(Atom a) { return atomIsBuiltinKind(a, BuiltinType::QName) ? atomObject(a) : nullptr; }

} // namespace razuvez
