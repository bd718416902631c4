#pragma once

// The operations compiled code calls for everything it does not do inline.
// Most take the caller's frame link and reach the running method's
// environment through it; creation and exception helpers take the
// environment itself. Names are the addresses of the pool's precomputed
// multinames. Call helpers take a count that includes the receiver in
// args[0]. Booleans come back as native 0 or 1. Failures are raised as script
// errors; no helper returns an error code.

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {

class AotFrameLink;
class ArrayObject;
class DoubleVectorObject;
class IntVectorObject;
class MethodEnv;
class MethodInfo;
class Multiname;
class Namespace;
class PoolObject;
class String;
class Traits;
class TryFrame;
class UIntVectorObject;
class VmCore;
class VmObject;
struct CompiledAbcRecord;

// One exception handler of a compiled method, in the order of the method's
// exception table; the range [from, to) is in ABC code positions.
struct AotHandlerRecord {
    int32_t from;
    int32_t to;
    // Multiname index of the catch variable, 0 for none.
    int32_t nameIndex;
    // Multiname index of the caught type, 0 for any.
    int32_t typeIndex;
    uint64_t reserved;
};
static_assert(sizeof(AotHandlerRecord) == 24, "compiled code lays the records out as static data");

// What aotCatchScopeTraits reads: 8 zero bytes, the name index, then the
// declaration of the scope's single slot (its type index as an ABC u30).
struct AotCatchScopeDescriptor {
    uint64_t reserved;
    uint32_t nameIndex;
    uint8_t slotDeclaration[12];

    static AotCatchScopeDescriptor make(uint32_t nameIndex, uint32_t typeIndex);
};
static_assert(sizeof(AotCatchScopeDescriptor) == 24, "compiled code builds the descriptor on its stack");

// ---- Pool and frame access ------------------------------------------------------

// Index 0 gives the core's empty string.
String* aotPoolString(PoolObject* pool, uint32_t index);
// The pool the current pool's core built from the record, or null.
PoolObject* aotPoolForRecord(PoolObject* current, const CompiledAbcRecord* record);

// ---- Method lookup ---------------------------------------------------------------

// The environment at disp_id of the receiver's table (TypeError 1009/1010 for
// null/undefined).
MethodEnv* aotLookupVTableMethod(AotFrameLink* link, uint32_t dispId, Atom receiver);
MethodEnv* aotResolveInterfaceMethod(AotFrameLink* link, MethodInfo* interfaceMethod, VmObject* receiver);
// The environments at disp_id of the instances of String, Number and Namespace.
MethodEnv* aotStringMethod(AotFrameLink* link, uint32_t dispId);
MethodEnv* aotNumberMethod(AotFrameLink* link, uint32_t dispId);
MethodEnv* aotNamespaceMethod(AotFrameLink* link, uint32_t dispId);

// ---- Conversions and small operations ----------------------------------------

String* aotTypeOf(AotFrameLink* link, Atom value);
Atom aotToPrimitive(AotFrameLink* link, Atom value);
double aotToNumber(AotFrameLink* link, Atom value);
int32_t aotToInt32(AotFrameLink* link, Atom value);
uint32_t aotToUint32(AotFrameLink* link, Atom value);
int32_t aotToBoolean(AotFrameLink* link, Atom value);
// 0, -0 and NaN give 0.
int32_t aotNumberToBoolean(double value);
// Null for null and undefined.
String* aotCoerceToString(AotFrameLink* link, Atom value);
// "null" and "undefined" for those.
String* aotToString(AotFrameLink* link, Atom value);
// The namespace, after the Namespace check (TypeError 1034); null stays null.
Namespace* aotCoerceToNamespace(AotFrameLink* link, Atom value);
Atom aotUndefinedToNull(AotFrameLink* link, Atom value);
// The zero-extended value.
Atom aotIntToAtom(AotFrameLink* link, uint32_t value);
void* aotUntagAtom(AotFrameLink* link, Atom value);
Namespace* aotUntagNamespaceAtom(AotFrameLink* link, Atom value);
int32_t aotIsTrueAtom(AotFrameLink* link, Atom value);
// A word below 4 gives 0; doubles truncate toward zero, saturating, NaN 0.
int32_t aotNumberAtomToInt(AotFrameLink* link, Atom value);
// Integer or double atoms only.
uint32_t aotNumberAtomToUint(AotFrameLink* link, Atom value);
double aotNumberAtomToDouble(AotFrameLink* link, Atom value);
uint32_t aotTruncateToUint(double value);
int32_t aotDoubleToInt32(void* unused, double value);
Atom aotBoxDouble(VmCore* core, double value);
double aotFmod(double a, double b);
// A null side reads "null".
String* aotConcatStrings(AotFrameLink* link, String* a, String* b);
// The XML escaping of a value for text content.
String* aotEscapeXmlText(AotFrameLink* link, Atom value);
// out := the template with the run-time name filled in from the atom; a
// QName object gives its own name, keeping the template's attribute flag.
void aotMakeRuntimeMultiname(VmCore* core, const Multiname* templateName, Atom name, Multiname* out);

// ---- Operators ---------------------------------------------------------------------

int32_t aotStringEquals(AotFrameLink* link, String* a, String* b);
int32_t aotEquals(AotFrameLink* link, Atom a, Atom b);
int32_t aotStrictEquals(AotFrameLink* link, Atom a, Atom b);
// a <= b and a >= b: 0 when either side is NaN.
int32_t aotLessEquals(AotFrameLink* link, Atom a, Atom b);
int32_t aotGreaterEquals(AotFrameLink* link, Atom a, Atom b);
// TypeError 1040 when the type is no class or function.
int32_t aotInstanceOf(AotFrameLink* link, Atom value, Atom type);
// Against the class's instance type (TypeError 1009, 1010, 1041 from the class).
int32_t aotIsTypeLate(AotFrameLink* link, Atom value, Atom classValue);
// The value when it is of the class's instance type, else null.
Atom aotAsTypeLate(AotFrameLink* link, Atom value, Atom classValue);
// `name in object`.
int32_t aotIn(AotFrameLink* link, Atom name, Atom object);

// ---- Property access ---------------------------------------------------------------

Atom aotGetProperty(AotFrameLink* link, const Multiname* name, Atom receiver);
// An object name on a receiver keyed by objects (a dictionary) reads by the
// key itself; else by the name completed from the atom.
Atom aotGetPropertyRuntimeName(AotFrameLink* link, const Multiname* name, Atom nameAtom, Atom receiver);
// TypeError 1080 when the atom is no namespace.
Atom aotGetPropertyRuntimeNs(AotFrameLink* link, const Multiname* name, Atom namespaceAtom, Atom receiver);
void aotSetProperty(AotFrameLink* link, const Multiname* name, Atom receiver, Atom value);
void aotSetPropertyRuntimeName(AotFrameLink* link, const Multiname* name, Atom nameAtom, Atom receiver, Atom value);
// Constant slots take the value from their class's initialiser only
// (ReferenceError 1074 otherwise).
void aotInitProperty(AotFrameLink* link, const Multiname* name, Atom receiver, Atom value);
void aotInitPropertyRuntimeName(AotFrameLink* link, const Multiname* name, Atom nameAtom, Atom receiver,
                                Atom value);
// 1 when deleted. A dictionary keyed by objects deletes by the key itself.
int32_t aotDeleteProperty(AotFrameLink* link, const Multiname* name, Atom nameAtom, Atom receiver);
// TypeError 1119 for an XMLList operand.
void aotCheckDeletable(AotFrameLink* link, Atom value);
// TypeError 1016 on values that are not objects.
Atom aotGetDescendants(AotFrameLink* link, const Multiname* name, Atom object);
Atom aotGetSuper(AotFrameLink* link, const Multiname* name, Atom object);
void aotSetSuper(AotFrameLink* link, const Multiname* name, Atom object, Atom value);
// withIndex -1: no with scope.
Atom aotFindPropertyStrict(AotFrameLink* link, const Multiname* name, MethodEnv* env, int32_t withIndex,
                           int32_t scopeDepth, Atom* scopeValues);
Atom aotNextName(AotFrameLink* link, Atom object, int32_t index);
Atom aotNextValue(AotFrameLink* link, Atom object, int32_t index);

// ---- Indexed access on objects -------------------------------------------------------

// On any value: null and undefined raise 1009/1010, other primitives read
// their class's prototype chain and refuse writes (1056).
Atom aotGetIndexUint(AotFrameLink* link, uint32_t index, Atom receiver);
Atom aotGetIndexInt(AotFrameLink* link, int32_t index, Atom receiver);
void aotSetIndexUint(AotFrameLink* link, uint32_t index, Atom receiver, Atom value);
void aotSetIndexInt(AotFrameLink* link, int32_t index, Atom receiver, Atom value);
Atom aotObjectGetIndexUint(AotFrameLink* link, uint32_t index, VmObject* object);
// Negative indices go by their decimal name.
Atom aotObjectGetIndexInt(AotFrameLink* link, int32_t index, VmObject* object);
// An integral index below 2^32 goes by index, any other by its number name.
Atom aotObjectGetIndexNumber(AotFrameLink* link, VmObject* object, double index);
void aotObjectSetIndexUint(AotFrameLink* link, uint32_t index, VmObject* object, Atom value);
void aotObjectSetIndexInt(AotFrameLink* link, int32_t index, VmObject* object, Atom value);
void aotObjectSetIndexNumber(AotFrameLink* link, VmObject* object, Atom value, double index);

// ---- Calls and construction ------------------------------------------------------------

Atom aotCallSuper(AotFrameLink* link, const Multiname* name, int32_t count, Atom* args);
Atom aotCallProperty(AotFrameLink* link, const Multiname* name, int32_t count, Atom* args);
// Looked up on args[0], called with a null receiver.
Atom aotCallPropLex(AotFrameLink* link, const Multiname* name, int32_t count, Atom* args);
// TypeError 1006 for anything but an object.
Atom aotCall(AotFrameLink* link, Atom function, int32_t count, Atom* args);
// TypeError 1007 for anything but an object.
Atom aotConstruct(AotFrameLink* link, Atom classValue, int32_t count, Atom* args);
// args[0] applied to the count - 1 type arguments after it (TypeError 1127).
Atom aotApplyType(AotFrameLink* link, int32_t count, Atom* args);

// ---- Typed vector elements ------------------------------------------------------------

// An index (taken as unsigned) not below the length raises RangeError 1125.
int32_t aotIntVectorGetAtUint(AotFrameLink* link, uint32_t index, IntVectorObject* vector);
int32_t aotIntVectorGetAtInt(AotFrameLink* link, int32_t index, IntVectorObject* vector);
uint32_t aotUintVectorGetAtUint(AotFrameLink* link, uint32_t index, UIntVectorObject* vector);
uint32_t aotUintVectorGetAtInt(AotFrameLink* link, int32_t index, UIntVectorObject* vector);
double aotDoubleVectorGetAtUint(AotFrameLink* link, uint32_t index, DoubleVectorObject* vector);
double aotDoubleVectorGetAtInt(AotFrameLink* link, int32_t index, DoubleVectorObject* vector);
// A write at the length appends unless the vector is fixed; RangeError 1125
// past it, or at it on a fixed vector.
void aotIntVectorSet(AotFrameLink* link, uint32_t index, IntVectorObject* vector, int32_t value);
void aotUintVectorSet(AotFrameLink* link, uint32_t index, UIntVectorObject* vector, uint32_t value);
void aotDoubleVectorSet(AotFrameLink* link, uint32_t index, DoubleVectorObject* vector, double value);

// ---- Creation ------------------------------------------------------------------------

// count: two values per property, name then value.
Atom aotNewObject(AotFrameLink* link, int32_t count, Atom* values);
ArrayObject* aotNewArray(AotFrameLink* link, int32_t count, const Atom* values);
ArrayObject* aotNewArrayInEnv(MethodEnv* env, const Atom* values, int32_t count);
// values[0] is the receiver; count leaves it out. The Array has a
// non-enumerable "callee".
ArrayObject* aotCreateArguments(MethodEnv* env, Atom* values, int32_t count);
VmObject* aotNewActivation(MethodEnv* env);
// scopeTypes: one Traits word per scope-stack entry (bit 0 for a with scope).
Atom aotNewFunction(MethodEnv* env, int32_t methodIndex, const uintptr_t* scopeTypes, Traits* appendedType,
                    int32_t scopeTypeCount, Atom* scopeValues);
Atom aotNewClass(MethodEnv* env, int32_t classIndex, const uintptr_t* scopeTypes, VmObject* baseClass,
                 Traits* appendedType, int32_t scopeTypeCount, Atom* scopeValues);
Atom aotNewCatchScope(AotFrameLink* link, Traits* catchTraits);

// ---- Exceptions ----------------------------------------------------------------------

[[noreturn]] void aotThrow(AotFrameLink* link, Atom value);
[[noreturn]] void aotThrowNullReference(MethodEnv* env);
[[noreturn]] void aotThrowNullOrUndefined(MethodEnv* env, Atom value);
// The index of the first handler whose range holds the position and whose
// type (null: any) takes the thrown value; the frame is entered again and
// the value stored to caught. Without a match the exception goes on to the
// next outer frame.
int32_t aotMatchCatchHandler(MethodEnv* env, TryFrame* frame, int32_t position, int32_t handlerCount,
                             const AotHandlerRecord* handlers, Traits* const* handlerTypes, Atom* caught);
Traits* aotCatchScopeTraits(MethodEnv* env, const AotCatchScopeDescriptor* descriptor);

} // namespace razuvez
