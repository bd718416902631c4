#pragma once

// The operators and property-access steps that compiled code and the
// interpreter share and that do not fit in a few machine instructions. Every
// failure is a script error raised through the toplevel; none returns a code.

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {

class AotFrameLink;
class DispatchTable;
class MethodEnv;
class Multiname;
class Toplevel;
class Traits;
class VmCore;
class VmObject;

// ---- Types ------------------------------------------------------------------

// The value as a value of the declared type (null: any type): numbers, strings
// and booleans are converted, class-typed values kept when they are of the
// type (nullish values become null, or undefined for void); TypeError 1034
// otherwise.
Atom coerceToType(Toplevel* toplevel, Atom value, Traits* type);
// The check compiled code makes before it stores a value of a class type,
// whose representation needs no conversion: TypeError 1034 unless the value
// is nullish or of the class.
void coerceAtom(MethodEnv* env, Atom value, Traits* classTraits);
// The same for Namespace: nullish values and namespaces pass.
void coerceToNamespaceChecked(MethodEnv* env, Atom value);

// ---- Operators --------------------------------------------------------------

// The `+` operator: numbers add, strings concatenate, XML values join in a list.
Atom addAtoms(VmCore* core, Atom left, Atom right);

// ---- Construction and calls -------------------------------------------------

// `new base.name(...)`: argv[0] holds the base; argc counts the arguments after it.
Atom constructByBinding(Toplevel* toplevel, const Multiname* name, int32_t argc, Atom* argv, DispatchTable* table);
// argv[0] is the receiver; argc counts the arguments after it.
Atom callFunctionObject(VmObject* function, int32_t argc, Atom* argv);
// A call with a null receiver and no arguments.
Atom callFunctionObjectNoArgs(VmObject* function);
// TypeError 1006 when the callee is not an object.
Atom callAtom(Toplevel* toplevel, Atom callee, int32_t argc, Atom* argv);
// `Vector.<T>`: TypeError 1127 when the value is not an object.
Atom applyTypeToAtom(Toplevel* toplevel, Atom value, int32_t argc, Atom* argv);
Atom applyTypeToAtom(MethodEnv* env, Atom value, int32_t argc, Atom* argv);

// ---- Global definitions -----------------------------------------------------

// slot: an entry of the finddef cache of the running method's ABC
// environment. Looks the definition of the entry's name up, stores it there
// and answers it. Under a native entry's code-context link the slot is that
// of the nearest method's block below it and the name is looked up in the
// context's domain; a slot that no running block owns stops the process.
VmObject* aotFindDefinitionCached(VmObject** slot, AotFrameLink* link);
// The entry's object once it is filled; the lookup above before that.
VmObject* findDefinitionCachedFast(VmObject** slot, AotFrameLink* link);

// ---- Domain memory ----------------------------------------------------------
// The address is already checked against the domain's size; values are
// little-endian.

uint32_t domainMemoryLoad8(const void* address);
uint32_t domainMemoryLoad16(const void* address);
int32_t domainMemoryLoad32(const void* address);
double domainMemoryLoadFloat(const void* address);
double domainMemoryLoadDouble(const void* address);
void domainMemoryStore8(void* address, uint32_t value);
void domainMemoryStore16(void* address, uint32_t value);
void domainMemoryStore32(void* address, uint32_t value);
void domainMemoryStoreFloat(void* address, double value);
void domainMemoryStoreDouble(void* address, double value);

// RangeError 1506: an access outside the domain's memory.
[[noreturn]] void throwRangeInvalid(MethodEnv* env);

} // namespace razuvez
