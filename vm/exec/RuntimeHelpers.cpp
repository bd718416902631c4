/*
 * Carries out operations of running script code: type coercion, the + operator, construction and
 * calls, lookup of global definitions and domain memory access. The value helpers test an atom's
 * tag before they follow it as an object, and failures leave through the toplevel's throw methods.
 * In calls and constructions argv[0] is the receiver, which argc does not count. A definition
 * lookup tries its cache slot first; on a miss it finds the ABC environment that owns the slot
 * through the frame links, resolves the name and fills the slot.
 */
#include "vm/exec/RuntimeHelpers.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/e4x/XmlListClass.h"
#include "vm/builtins/e4x/XmlListObject.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/CodeContext.h"
#include "vm/core/CompatibilityFlags.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/FinddefCache.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/ScriptEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/AotFrameLink.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/DomainLookup.h"

namespace razuvez {

namespace {

// Constructing a non-class value is allowed for older content.
constexpr uint16_t kConstructAnyObject = 0x0002;

[[noreturn]] void throwCoercionFailed(Toplevel* toplevel, Atom value, const Traits* type)
{
    VmCore* core = toplevel->core();
    toplevel->throwTypeErrorArgs(kErrTypeCoercion, core->describeAtom(value), core->formatTraitsName(type));
}

// The tag test guards atomObject, so a number or string is never of the class, whichever class is
// asked for.
bool isOfClass(Atom value, Traits* classTraits)
{
    return isObjectAtom(value) && atomObject(value)->traits()->isSubtypeOf(classTraits);
}

} // namespace

// ---- Types -------------------------------------------------------------------------

Atom coerceToType(Toplevel* toplevel, Atom value, Traits* type)
{
    // A null type stands for "*", which accepts the value unchanged.
    if (!type)
        return value;
    VmCore* core = toplevel->core();
    switch (type->builtinType()) {
    case BuiltinType::Int:
        // The 32 bits are computed as unsigned and then read as signed, so 4294967295 becomes -1
        // here and stays 4294967295 in the Uint case.
        return VmCore::atomFromInt32(int32_t(core->convertToUint32(value)));
    case BuiltinType::Uint:
        return VmCore::atomFromUint32(core->convertToUint32(value));
    case BuiltinType::Number:
        return core->numberAtom(value);
    case BuiltinType::Boolean:
        return VmCore::convertToBooleanAtom(value);
    case BuiltinType::Object:
        return value == undefinedAtom ? nullObjectAtom : value;
    case BuiltinType::String:
        return isNullOrUndefined(value) ? nullStringAtom : core->convertToString(value)->toAtom();
    default:
        break;
    }
    // Null and undefined are settled before the subtype test, so they fit any type that gets this
    // far: Void yields undefined, the others yield null.
    if (isNullOrUndefined(value))
        return type->builtinType() == BuiltinType::Void ? undefinedAtom : nullObjectAtom;
    // Unlike isOfClass, this asks the toplevel for the traits, so the value need not be an object
    // atom.
    if (toplevel->traitsOfAtom(value)->isSubtypeOf(type))
        return value;
    throwCoercionFailed(toplevel, value, type);
}

// Only checks: nothing is returned, so the caller goes on with the atom it has, and an undefined
// value is not turned into null.
void coerceAtom(MethodEnv* env, Atom value, Traits* classTraits)
{
    if (isNullOrUndefined(value) || isOfClass(value, classTraits))
        return;
    throwCoercionFailed(env->toplevel(), value, classTraits);
}

void coerceToNamespaceChecked(MethodEnv* env, Atom value)
{
    if (isNullOrUndefined(value) || isNamespaceAtom(value))
        return;
    Toplevel* toplevel = env->toplevel();
    // The Namespace class is looked up only after the check has failed, to supply the type name
    // for the error.
    DispatchTable* namespaceClass = toplevel->builtinClass(Toplevel::kNamespaceClassId)->dispatchTable();
    throwCoercionFailed(toplevel, value, namespaceClass->instanceTable()->traits());
}

// ---- The + operator ----------------------------------------------------------------

namespace {

// Valid only for number atoms: whatever is not an integer atom is read as a double.
double numberValue(Atom a) { return isIntAtom(a) ? double(atomInt(a)) : atomDouble(a); }

Atom concatStringForms(VmCore* core, Atom left, Atom right)
{
    return core->concatStrings(core->convertToString(left), core->convertToString(right))->toAtom();
}

// One bit for each builtin kind, so a single mask test accepts both XML and XMLList. It relies on
// both enumerators being below 32.
constexpr uint32_t kXmlKinds = (1u << uint32_t(BuiltinType::XML)) | (1u << uint32_t(BuiltinType::XMLList));

// A new list without a target, holding the left then the right operand.
Atom joinXmlValues(Atom left, Atom right)
{
    // The left operand supplies the toplevel, so it must be an object atom; addAtoms calls this
    // only after its kind test.
    Toplevel* toplevel = atomObject(left)->toplevel();
    XmlListObject* list = newXmlListObject(XmlListClass::of(toplevel), nullObjectAtom, nullptr);
    appendToXmlList(list, left);
    appendToXmlList(list, right);
    return list->toAtom();
}

} // namespace

// The order of the tests decides the result. Number and string pairs are handled before any
// conversion, a string on the left or a Date on either side forces concatenation, and two XML
// values make a list. All other pairs become primitives first: 5 + "a" passes the earlier tests,
// finds a string among the primitives and gives "5a".
Atom addAtoms(VmCore* core, Atom left, Atom right)
{
    if (isIntAtom(left) && isIntAtom(right)) {
        // Two 61-bit values cannot overflow 64 bits.
        const int64_t sum = atomInt(left) + atomInt(right);
        // 2147483647 + 1 gives 2147483648, which no longer fits an int32 and so goes through the
        // double path.
        return isInt32Value(sum) ? VmCore::atomFromInt32(int32_t(sum)) : core->atomFromDouble(double(sum));
    }
    if (isNumberAtom(left) && isNumberAtom(right))
        return core->atomFromDouble(numberValue(left) + numberValue(right));
    if (isStringAtom(left) && isStringAtom(right))
        return String::concat(atomString(left), atomString(right))->toAtom();
    if (isStringAtom(left) || atomIsBuiltinKind(left, BuiltinType::Date) || atomIsBuiltinKind(right, BuiltinType::Date))
        return concatStringForms(core, left, right);
    if (VmCore::atomBuiltinKindIn(left, kXmlKinds) && VmCore::atomBuiltinKindIn(right, kXmlKinds))
        return joinXmlValues(left, right);
    // The left operand is converted before the right. The order matters because converting an
    // object can run script code with side effects.
    const Atom leftPrimitive = core->toPrimitive(left);
    const Atom rightPrimitive = core->toPrimitive(right);
    if (isStringAtom(leftPrimitive) || isStringAtom(rightPrimitive))
        return concatStringForms(core, leftPrimitive, rightPrimitive);
    // Reached when neither primitive is a string: true + 1 becomes 1 + 1 and gives 2.
    return core->atomFromDouble(core->convertToNumber(leftPrimitive) + core->convertToNumber(rightPrimitive));
}

// ---- Construction and calls --------------------------------------------------------

namespace {

Atom constructValue(Toplevel* toplevel, Atom value, int32_t argc, Atom* argv)
{
    if (!isObjectAtom(value))
        toplevel->throwTypeError(kErrNotAConstructor);
    return atomObject(value)->construct(argc, argv);
}

Atom constructSlotValue(Toplevel* toplevel, const Multiname* name, Atom value, int32_t argc, Atom* argv)
{
    if (Toplevel::isClassOrFunction(value))
        return atomObject(value)->construct(argc, argv);
    // A slot value that is neither class nor function gets past this test only under the
    // compatibility bit, and constructValue then still rejects it if it is not an object.
    if (!(toplevel->core()->currentContextFlags()->word() & kConstructAnyObject))
        toplevel->throwTypeErrorArg(kErrNotConstructor, toplevel->core()->formatMultiname(name));
    return constructValue(toplevel, value, argc, argv);
}

} // namespace

// Constructs the value of a named property of argv[0]. The binding found in the table's traits
// decides how the value is read: from a slot, through a getter or, without a usable binding, by
// name at run time.
Atom constructByBinding(Toplevel* toplevel, const Multiname* name, int32_t argc, Atom* argv, DispatchTable* table)
{
    const Atom base = argv[0];
    const Binding binding = toplevel->findBinding(table->traits(), *name);
    switch (bindingKind(binding)) {
    case BindingKind::Method:
        toplevel->throwTypeErrorArg(kErrCannotCallMethodAsConstructor, toplevel->core()->formatMultiname(name));
    case BindingKind::VarSlot:
    case BindingKind::ConstSlot:
        return constructSlotValue(toplevel, name, atomObject(base)->readSlot(slotIndexOf(binding)), argc, argv);
    case BindingKind::Getter:
    case BindingKind::GetSet:
        return constructValue(toplevel, toplevel->invokeGetter(table, binding, base), argc, argv);
    case BindingKind::Setter:
        toplevel->throwReferenceError(kErrReadWriteOnly, name, table->traits());
    default:
        break;
    }
    // A primitive base has no properties of its own to search, so the lookup starts at its
    // prototype object.
    VmObject* holder = isObjectAtom(base) ? atomObject(base) : toplevel->protoOf(base);
    // From here on the receiver is the object that was searched. The write goes into the caller's
    // array, so the caller sees the replaced element after the call.
    argv[0] = holder->toAtom();
    return constructValue(toplevel, holder->getByName(name), argc, argv);
}

Atom callFunctionObject(VmObject* function, int32_t argc, Atom* argv) { return function->call(argc, argv); }

Atom callFunctionObjectNoArgs(VmObject* function)
{
    // The array still needs one element, because the receiver's place exists even when argc is 0.
    Atom receiver[1] = {nullObjectAtom};
    return function->call(0, receiver);
}

Atom callAtom(Toplevel* toplevel, Atom callee, int32_t argc, Atom* argv)
{
    if (!isObjectAtom(callee))
        toplevel->throwTypeErrorName(kErrNotAFunction, "value");
    return atomObject(callee)->call(argc, argv);
}

Atom applyTypeToAtom(Toplevel* toplevel, Atom value, int32_t argc, Atom* argv)
{
    if (!isObjectAtom(value))
        toplevel->throwTypeError(kErrNotParameterized);
    return atomObject(value)->applyTypeArgs(argc, argv);
}

Atom applyTypeToAtom(MethodEnv* env, Atom value, int32_t argc, Atom* argv)
{
    return applyTypeToAtom(env->toplevel(), value, argc, argv);
}

// ---- Global definitions ------------------------------------------------------------

namespace {

constexpr int32_t kErrUndefinedVariable = 1065;

// The ABC environment whose finddef cache holds the slot: that of the
// nearest method below the link whose block it is.
AbcEnv* abcEnvHoldingSlot(VmObject* const* slot, const AotFrameLink* link)
{
    for (; link; link = link->previous) {
        MethodEnv* env = link->env();
        // A link without a method environment is passed over, so the walk can cross native entry
        // points on its way to the block's method.
        if (env && env->abcEnv() && env->abcEnv()->finddefCache()->holds(slot))
            return env->abcEnv();
    }
    return nullptr;
}

// The global object that defines the name in the code context's domain.
VmObject* findDefinitionInContext(CodeContext* context, const Multiname* name)
{
    DomainEnv* domainEnv = context->domainEnv();
    Toplevel* toplevel = domainEnv->findToplevel();
    Namespace* foundNs = nullptr;
    MethodInfo* script = DomainLookup::lookupScriptInDomainsByMultiname(domainEnv->domain(), *name, foundNs);
    // The ambiguous result is a marker and not a real script, so it has to be ruled out before the
    // pointer is used to find an environment.
    if (script == DomainLookup::ambiguousScript())
        toplevel->throwReferenceErrorName(kErrAmbiguousBinding, name);
    // A name that no script defines and a script without an environment here both end in the
    // undefined variable error.
    ScriptEnv* scriptEnv = script ? domainEnv->findScriptEnv(script) : nullptr;
    if (!scriptEnv)
        toplevel->throwReferenceErrorName(kErrUndefinedVariable, name);
    return scriptEnv->initGlobal();
}

} // namespace

// A native entry point's code-context link stands for the code it runs on
// behalf of: the name is that of the slot's block, looked up in the
// context's domain.
VmObject* aotFindDefinitionCached(VmObject** slot, AotFrameLink* link)
{
    MethodEnv* env = link->env();
    // A link with a method environment names the ABC environment directly; only a link without one
    // needs the walk through its callers.
    AbcEnv* abcEnv = env ? env->abcEnv() : abcEnvHoldingSlot(slot, link);
    if (!abcEnv) {
        std::fputs("Inconsistent frame link: a definition lookup whose cache no running block owns\n", stderr);
        std::abort();
    }
    FinddefCache* cache = abcEnv->finddefCache();
    // The slot's position in the cache is also the index of its name: the slot at index 3 stands
    // for precomputed multiname 3. The slot must therefore belong to this very cache.
    const Multiname* name = abcEnv->pool()->precomputedMultiname(int32_t(cache->indexOf(slot)));
    VmObject* definition =
        env ? atomObject(env->findDefinition(name)) : findDefinitionInContext(link->codeContext(), name);
    // The slot is filled only after the lookup has succeeded. An error thrown above leaves it as
    // it was, and the next use searches again.
    cache->store(slot, definition);
    return definition;
}

VmObject* findDefinitionCachedFast(VmObject** slot, AotFrameLink* link)
{
    // Null marks a slot that is not resolved yet. The link is read only on that path, so a hit
    // costs one load and a test.
    VmObject* cached = *slot;
    return cached ? cached : aotFindDefinitionCached(slot, link);
}

// ---- Domain memory -----------------------------------------------------------------

static_assert(std::endian::native == std::endian::little, "domain memory is little-endian, as the host must be");

namespace {

// Copying bytes allows any address, aligned or not, which script code may use for a double as
// well. No range is checked here, so the address must already be known to lie inside the memory.
template <class T>
T load(const void* address)
{
    T value;
    std::memcpy(&value, address, sizeof value);
    return value;
}

template <class T>
void store(void* address, T value)
{
    std::memcpy(address, &value, sizeof value);
}

} // namespace

// The narrow loads extend with zeros: a byte 0xFF gives 255, not -1.
uint32_t domainMemoryLoad8(const void* address) { return load<uint8_t>(address); }
uint32_t domainMemoryLoad16(const void* address) { return load<uint16_t>(address); }
int32_t domainMemoryLoad32(const void* address) { return load<int32_t>(address); }
double domainMemoryLoadFloat(const void* address) { return load<float>(address); }
double domainMemoryLoadDouble(const void* address) { return load<double>(address); }
// The narrow stores keep only the low bits: 0x1FF is stored as the byte 0xFF.
void domainMemoryStore8(void* address, uint32_t value) { store(address, uint8_t(value)); }
void domainMemoryStore16(void* address, uint32_t value) { store(address, uint16_t(value)); }
void domainMemoryStore32(void* address, uint32_t value) { store(address, value); }
// Narrowing to float loses precision, so a value such as 0.1 does not load back as the same
// double, while 0.5 does.
void domainMemoryStoreFloat(void* address, double value) { store(address, float(value)); }
void domainMemoryStoreDouble(void* address, double value) { store(address, value); }

void throwRangeInvalid(MethodEnv* env) { env->toplevel()->throwRangeError(kErrRangeInvalid); }

} // namespace razuvez
