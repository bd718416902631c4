/*
 * Maps declared types to machine forms with one switch for arguments, one for receivers and one
 * for results. Arguments go through script conversions and class checks, which can throw, while
 * receivers are only unpacked. The namespace and class paths turn null and undefined into a zero
 * slot and report a mismatch through the same coercion error. A null declared type counts as "*"
 * throughout.
 */
#include "vm/exec/NativeMarshaller.h"

#include <cstring>

#include "vm/abc/Traits.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"

namespace razuvez {

namespace {

constexpr int32_t kErrTypeCoercion = 1034;

// Copies the bits without converting the value: 1.0 fills the slot with 0x3FF0000000000000.
uint64_t doubleSlot(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The step through uint32_t keeps the high half zero: -1 becomes 0x00000000FFFFFFFF, where a
// direct cast would extend the sign.
uint64_t int32Slot(int32_t value) { return uint64_t(uint32_t(value)); }

uint64_t pointerSlot(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

BuiltinType kindOf(const Traits* declared) { return declared ? declared->builtinType() : BuiltinType::Any; }

// Final builtin classes whose instances must carry exactly the declared
// traits: a subclass-looking type such as XMLList is not an XML.
bool needsExactTraits(BuiltinType kind)
{
    switch (kind) {
    case BuiltinType::Math:
    case BuiltinType::MethodClosure:
    case BuiltinType::QName:
    case BuiltinType::Vector:
    case BuiltinType::VectorDouble:
    case BuiltinType::VectorInt:
    case BuiltinType::VectorUint:
    case BuiltinType::XMLList:
    case BuiltinType::XML:
        return true;
    default:
        return false;
    }
}

} // namespace

uint64_t NativeMarshaller::argumentSlot(Toplevel* toplevel, Atom value, Traits* declared)
{
    VmCore* core = toplevel->core();
    switch (kindOf(declared)) {
    case BuiltinType::Any:
        return value;
    case BuiltinType::Boolean:
        return VmCore::convertToBoolean(value) ? 1 : 0;
    case BuiltinType::Int:
    case BuiltinType::Uint:
        // Int and uint can share this conversion because they differ only in how the 32 bits are
        // read: -1 gives 0xFFFFFFFF for both.
        return core->convertToUint32(value);
    case BuiltinType::Number:
        return doubleSlot(core->convertToNumber(value));
    case BuiltinType::Object:
        // The typed null words of strings and namespaces are null too: the
        // code tests an Object parameter against the one null atom.
        return isNullOrUndefined(value) ? nullObjectAtom : value;
    case BuiltinType::String:
        // Null and undefined are tested before the conversion, so that a String parameter receives
        // a null pointer and not a text.
        return pointerSlot(isNullOrUndefined(value) ? nullptr : core->convertToString(value));
    case BuiltinType::Namespace:
        return namespaceSlot(toplevel, value, declared);
    case BuiltinType::Null:
    case BuiltinType::Void:
        return 0;
    default:
        return objectSlot(toplevel, value, declared);
    }
}

uint64_t NativeMarshaller::namespaceSlot(Toplevel* toplevel, Atom value, Traits* declared)
{
    if (isNullOrUndefined(value))
        return 0;
    // Namespaces have an atom kind of their own, so the tag settles the match and no traits are
    // compared.
    if (!isNamespaceAtom(value))
        throwCoercionError(toplevel, value, declared);
    return pointerSlot(atomPtr(value));
}

uint64_t NativeMarshaller::objectSlot(Toplevel* toplevel, Atom value, Traits* declared)
{
    if (isNullOrUndefined(value))
        return 0;
    if (!matchesDeclaredClass(value, declared))
        throwCoercionError(toplevel, value, declared);
    return pointerSlot(atomPtr(value));
}

bool NativeMarshaller::matchesDeclaredClass(Atom value, Traits* declared)
{
    // The tag comes first because only an object atom may be followed to its traits; a number or
    // string atom never matches here.
    if (!isObjectAtom(value))
        return false;
    Traits* actual = atomObject(value)->traits();
    if (!actual)
        return false;
    if (needsExactTraits(declared->builtinType()))
        return actual == declared;
    return actual->isSubtypeOf(declared);
}

void NativeMarshaller::throwCoercionError(Toplevel* toplevel, Atom value, Traits* declared)
{
    VmCore* core = toplevel->core();
    toplevel->throwTypeErrorArgs(kErrTypeCoercion, core->describeAtom(value), core->formatTraitsName(declared));
}

uint64_t NativeMarshaller::receiverSlot(Atom receiver, Traits* declared)
{
    switch (kindOf(declared)) {
    case BuiltinType::Any:
    case BuiltinType::Object:
    case BuiltinType::Void:
        return receiver;
    case BuiltinType::Boolean:
        return receiver == trueAtom ? 1 : 0;
    case BuiltinType::Int:
    case BuiltinType::Uint:
        // A receiver that is not an integer atom is read as a double without a check, so the
        // caller must pass a number atom.
        return int32Slot(isIntAtom(receiver) ? int32_t(atomInt(receiver)) : VmCore::doubleToInt32(atomDouble(receiver)));
    case BuiltinType::Number:
        return doubleSlot(isIntAtom(receiver) ? double(atomInt(receiver)) : atomDouble(receiver));
    default:
        return pointerSlot(atomPtr(receiver));
    }
}

Atom NativeMarshaller::resultAtom(VmCore* core, uint64_t word, Traits* returnType)
{
    switch (kindOf(returnType)) {
    case BuiltinType::Void:
        // A handler called through libffi leaves its result register as it
        // happens to be.
        return undefinedAtom;
    case BuiltinType::Any:
    case BuiltinType::Object:
        return Atom(word);
    // Serves words whose 64 bits are a double's, such as a Number argument being boxed again;
    // nativeInvoker sends its Number results straight to numberResultAtom.
    case BuiltinType::Number: {
        double value;
        std::memcpy(&value, &word, sizeof value);
        return numberResultAtom(core, value);
    }
    case BuiltinType::Boolean:
        return booleanAtom(word != 0);
    case BuiltinType::Int:
        // Only the low half counts: 0xFFFFFFFF there becomes -1 here and 4294967295 in the Uint
        // case.
        return VmCore::atomFromInt32(int32_t(uint32_t(word)));
    case BuiltinType::Uint:
        return VmCore::atomFromUint32(uint32_t(word));
    case BuiltinType::String:
        return atomFromPointer(reinterpret_cast<const void*>(word), kStringType);
    case BuiltinType::Namespace:
        return atomFromPointer(reinterpret_cast<const void*>(word), kNamespaceType);
    default:
        return atomFromPointer(reinterpret_cast<const void*>(word), kObjectType);
    }
}

Atom NativeMarshaller::numberResultAtom(VmCore* core, double value) { return core->atomFromDouble(value); }

bool NativeMarshaller::returnsNumber(const Traits* returnType) { return kindOf(returnType) == BuiltinType::Number; }

} // namespace razuvez
