/*
 * Backs compiled code with small native entry points that mostly unpack their arguments and pass
 * the work to the core, the pool or a dispatch table. The frame link leads to the running method's
 * environment, and from there to the core and toplevel. Number helpers come in two kinds:
 * conversions of arbitrary values through the core, and direct reads of atoms that the caller
 * already knows to be numbers.
 */
#include "vm/exec/AotHelpers.h"

#include <cmath>

#include "vm/abc/CompiledAbcRecord.h"
#include "vm/abc/PoolObject.h"
#include "vm/builtins/e4x/QNameObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Multiname.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/AotFrameLink.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/InterfaceDispatch.h"
#include "vm/exec/RuntimeHelpers.h"

namespace razuvez {

namespace {

// Builtin class ids of the primitive classes whose methods compiled code
// calls directly.
constexpr uint32_t kNamespaceClassId = 3;
constexpr uint32_t kNumberClassId = 5;
constexpr uint32_t kStringClassId = 8;

// The link must be a method environment's: env() is null for a code-context link, and this
// dereferences it.
VmCore* coreOf(AotFrameLink* link) { return link->env()->core(); }

// Goes from the class object to the table its instances use, since dispId counts in the instance
// table and not in the class's own. The class is fetched through getOrCreateClass, so it need not
// exist beforehand.
MethodEnv* builtinInstanceMethod(AotFrameLink* link, uint32_t classId, uint32_t dispId)
{
    Toplevel* toplevel = link->env()->toplevel();
    VmObject* classObject = toplevel->builtinClasses()->getOrCreateClass(classId);
    return classObject->dispatchTable()->instanceTable()->methodEnv(dispId);
}

constexpr double kTwoTo32 = 4294967296.0;

// Truncation toward zero into [low, high]; NaN gives 0.
template <typename T>
T saturatingTruncate(double value, double low, double high)
{
    // NaN fails both limit comparisons below and would reach the cast, which C++ leaves undefined
    // for it.
    if (std::isnan(value))
        return 0;
    const double truncated = std::trunc(value);
    // Values at or past a limit return before the cast, which is undefined for results outside T.
    // For int32_t, 3e9 gives 2147483647 and -7.9 gives -7; for uint32_t, -1.0 gives 0.
    if (truncated <= low)
        return T(low);
    if (truncated >= high)
        return T(high);
    return T(truncated);
}

} // namespace

AotCatchScopeDescriptor AotCatchScopeDescriptor::make(uint32_t nameIndex, uint32_t typeIndex)
{
    // Zeroes the reserved word and the declaration bytes that the encoding below leaves untouched.
    AotCatchScopeDescriptor d{};
    d.nameIndex = nameIndex;
    // An ABC u30: seven bits a byte, low bits first.
    uint8_t* out = d.slotDeclaration;
    // The body runs at least once, so index 0 still writes one byte. Index 300 gives 0xAC, 0x02:
    // the low seven bits, 0x2C, with the continuation bit, then 300 >> 7 = 2. A 32-bit index takes
    // at most five of the twelve bytes.
    do {
        const uint8_t low = uint8_t(typeIndex & 0x7F);
        typeIndex >>= 7;
        *out++ = typeIndex ? uint8_t(low | 0x80) : low;
    } while (typeIndex);
    return d;
}

// ---- Pool and frame access ---------------------------------------------------------

String* aotPoolString(PoolObject* pool, uint32_t index)
{
    return index == 0 ? pool->core()->emptyString() : pool->getString(int32_t(index));
}

PoolObject* aotPoolForRecord(PoolObject* current, const CompiledAbcRecord* record)
{
    return record->poolsByCore.poolFor(current->core());
}

// ---- Method lookup ---------------------------------------------------------------

MethodEnv* aotResolveInterfaceMethod(AotFrameLink*, MethodInfo* interfaceMethod, VmObject* receiver)
{
    DispatchTable* table = receiver->dispatchTable();
    // The address of the interface's MethodInfo is the lookup key, so the caller must pass that
    // very object and not an equal one.
    const uintptr_t iid = reinterpret_cast<uintptr_t>(interfaceMethod);
    return InterfaceDispatch::findInterfaceMethod(InterfaceDispatch::resolveSlot(table, iid), table, iid);
}

MethodEnv* aotStringMethod(AotFrameLink* link, uint32_t dispId)
{
    return builtinInstanceMethod(link, kStringClassId, dispId);
}

MethodEnv* aotNumberMethod(AotFrameLink* link, uint32_t dispId)
{
    return builtinInstanceMethod(link, kNumberClassId, dispId);
}

MethodEnv* aotNamespaceMethod(AotFrameLink* link, uint32_t dispId)
{
    return builtinInstanceMethod(link, kNamespaceClassId, dispId);
}

// ---- Conversions and small operations --------------------------------------------

String* aotTypeOf(AotFrameLink* link, Atom value) { return coreOf(link)->typeOf(value); }
Atom aotToPrimitive(AotFrameLink* link, Atom value) { return coreOf(link)->toPrimitive(value); }
double aotToNumber(AotFrameLink* link, Atom value) { return coreOf(link)->convertToNumber(value); }
// Keeps the low 32 bits and reads them as signed, so 4294967295 becomes -1; nothing saturates
// here.
int32_t aotToInt32(AotFrameLink* link, Atom value) { return int32_t(coreOf(link)->convertToUint32(value)); }
uint32_t aotToUint32(AotFrameLink* link, Atom value) { return coreOf(link)->convertToUint32(value); }
int32_t aotToBoolean(AotFrameLink*, Atom value) { return VmCore::convertToBoolean(value) ? 1 : 0; }
// Two comparisons instead of value != 0, because NaN would pass that test.
int32_t aotNumberToBoolean(double value) { return (value > 0 || value < 0) ? 1 : 0; }
String* aotCoerceToString(AotFrameLink* link, Atom value) { return coreOf(link)->stringOrNull(value); }
String* aotToString(AotFrameLink* link, Atom value) { return coreOf(link)->convertToString(value); }
Namespace* aotCoerceToNamespace(AotFrameLink* link, Atom value)
{
    // The check raises the script error itself, so the untagging below runs only on a value it has
    // let through.
    coerceToNamespaceChecked(link->env(), value);
    return atomNamespace(value);
}

Atom aotUndefinedToNull(AotFrameLink*, Atom value) { return value == undefinedAtom ? nullObjectAtom : value; }
Atom aotIntToAtom(AotFrameLink*, uint32_t value) { return VmCore::atomFromUint32(value); }
void* aotUntagAtom(AotFrameLink*, Atom value) { return atomPtr(value); }
Namespace* aotUntagNamespaceAtom(AotFrameLink*, Atom value) { return atomNamespace(value); }
// Compares the word without converting: the integer 1 or a non-empty string gives 0, unlike
// aotToBoolean.
int32_t aotIsTrueAtom(AotFrameLink*, Atom value) { return value == trueAtom ? 1 : 0; }

int32_t aotNumberAtomToInt(AotFrameLink*, Atom value)
{
    // Words this low hold no number, so they must not reach atomDouble, which would read a box
    // behind them.
    if (value < undefinedAtom)
        return 0;
    if (isIntAtom(value))
        return int32_t(atomInt(value));
    return saturatingTruncate<int32_t>(atomDouble(value), -2147483648.0, 2147483647.0);
}

uint32_t aotNumberAtomToUint(AotFrameLink*, Atom value)
{
    // Integer atoms wrap modulo 2^32 while doubles saturate: integer -1 gives 4294967295, but -1.0
    // gives 0.
    if (isIntAtom(value))
        return uint32_t(atomInt(value));
    return aotTruncateToUint(atomDouble(value));
}

double aotNumberAtomToDouble(AotFrameLink*, Atom value)
{
    // Whatever is not an integer atom is read as a double box, so the caller must have established
    // that the value is a number.
    return isIntAtom(value) ? double(atomInt(value)) : atomDouble(value);
}

uint32_t aotTruncateToUint(double value) { return saturatingTruncate<uint32_t>(value, 0.0, kTwoTo32 - 1); }
int32_t aotDoubleToInt32(void*, double value) { return VmCore::doubleToInt32(value); }
Atom aotBoxDouble(VmCore* core, double value) { return core->atomFromDouble(value); }
double aotFmod(double a, double b) { return std::fmod(a, b); }
String* aotConcatStrings(AotFrameLink* link, String* a, String* b) { return coreOf(link)->concatStrings(a, b); }

String* aotEscapeXmlText(AotFrameLink* link, Atom value) { return coreOf(link)->toXMLString(value); }

void aotMakeRuntimeMultiname(VmCore* core, const Multiname* templateName, Atom name, Multiname* out)
{
    // A QName replaces the template's name entirely, namespaces included. The attribute flag is
    // only ever added, so a QName that is already an attribute stays one under a plain template.
    if (const QNameObject* qname = QNameObject::fromAtom(name)) {
        *out = qname->multiname();
        if (templateName->isAttribute())
            out->setAttribute(true);
        return;
    }
    *out = *templateName;
    // The work is done on the copy in out, leaving the template ready for the next run-time name.
    // Once the name is filled in, the run-time flag has to go, or out would still count as
    // incomplete.
    out->setName(core->internAtom(name));
    out->setFlags(out->flags() & ~Multiname::kRuntimeName);
}

// ---- Operators -------------------------------------------------------------------

int32_t aotStringEquals(AotFrameLink*, String* a, String* b) { return String::equalsNullable(a, b) ? 1 : 0; }

} // namespace razuvez
