// Resolution of a Traits: its slot layout, instance size, initialiser and
// slot bitmap, and the checks of every override and interface implementation.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "vm/abc/AbcData.h"
#include "vm/abc/AbcVerifyError.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/abc/TraitsBuilder.h"
#include "vm/abc/TraitsListReader.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/MultinameHashtable.h"
#include "vm/core/String.h"
#include "vm/core/TextWriter.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"

namespace razuvez {

namespace {

constexpr uint8_t kHasOptionalFlag = 0x08;

// The body of a synthesised initialiser: max_stack 2, local_count 1,
// init_scope_depth 1, max_scope_depth 1, code_length 1, returnvoid, no
// exceptions, no traits.
constexpr uint8_t kSynthesizedInitBody[] = {2, 1, 1, 1, 1, 0x47, 0, 0};

// What a method_info declares: its result and parameter types.
class DeclaredTypes {
public:
    DeclaredTypes(MethodInfo* method, Toplevel* toplevel) : m_method(method), m_toplevel(toplevel)
    {
        const uint8_t* p = method->abcInfo();
        m_known = p != nullptr;
        if (!m_known)
            return;
        m_paramCount = readAbcU32(p);
        m_returnIndex = readAbcU32(p);
        m_paramTypes = p;
        skipAbcU32(p, m_paramCount);
        skipAbcU32(p);  // name
        const uint8_t flags = *p++;
        if (flags & kHasOptionalFlag)
            m_optionalCount = readAbcU32(p);
    }

    bool known() const { return m_known; }
    uint32_t paramCount() const { return m_paramCount; }
    uint32_t optionalCount() const { return m_optionalCount; }
    Traits* returnType() const { return m_method->pool()->resolveTypeName(int32_t(m_returnIndex), m_toplevel, true); }
    // Parameter i counted from 1; 0 is the receiver.
    Traits* paramType(uint32_t i) const
    {
        if (i == 0)
            return m_method->declaringTraits();
        const uint8_t* p = m_paramTypes;
        skipAbcU32(p, i - 1);
        return m_method->pool()->resolveTypeName(int32_t(readAbcU32(p)), m_toplevel);
    }

private:
    MethodInfo* m_method;
    Toplevel* m_toplevel;
    bool m_known = false;
    uint32_t m_paramCount = 0;
    uint32_t m_optionalCount = 0;
    uint32_t m_returnIndex = 0;
    const uint8_t* m_paramTypes = nullptr;
};

// Whether a slot of the storage holding the default value may stay all zero.
bool isZeroDefault(SlotStorageType storage, Atom value)
{
    switch (storage) {
    case SlotStorageType::Atom:
        return false;
    case SlotStorageType::Boolean:
        return value == falseAtom;
    case SlotStorageType::Int:
    case SlotStorageType::Uint:
    case SlotStorageType::Number:
        if (isIntAtom(value))
            return value == zeroIntAtom;
        return isDoubleAtom(value) && atomDouble(value) == 0 && !std::signbit(atomDouble(value));
    default:
        return isNull(value);
    }
}

void writeTypeName(TextWriter& out, Traits* t)
{
    if (t)
        t->print(out);
    else
        out.writeString("*");
}

bool verboseOverrides(VmCore* core)
{
    return core->isVerbose(VmCore::kVerboseTraits) || core->config().verifyOnly;
}

// Prints why an override does not fit (param > 0 names the parameter when
// there is no reason), and answers false.
bool reportMismatch(VmCore* core, const char* reason, const DeclaredTypes& v, const DeclaredTypes& o,
                    MethodInfo* virt, MethodInfo* over, uint32_t param = 0)
{
    if (!verboseOverrides(core))
        return false;
    TextWriter& out = core->console();
    if (reason)
        out.writeString(reason);
    else
        out.writeString("param ").writeUint(param).writeString(" incompatible");
    out.writeString("\n");
    const bool result = param == 0 && reason && reason[0] == 'r';
    out.writeString("   virt ");
    writeTypeName(out, result ? v.returnType() : v.paramType(param));
    out.writeString(" MethodInfo-").writeInt(virt->methodId()).writeString("\n");
    out.writeString("   over ");
    writeTypeName(out, result ? o.returnType() : o.paramType(param));
    out.writeString(" MethodInfo-").writeInt(over->methodId()).writeString("\n");
    return false;
}

void reportCountMismatch(VmCore* core, const DeclaredTypes& v, const DeclaredTypes& o)
{
    if (!verboseOverrides(core))
        return;
    TextWriter& out = core->console();
    out.writeString("param count mismatch\n");
    out.writeString("   virt params=").writeUint(v.paramCount()).writeString(" optional=");
    out.writeUint(v.optionalCount()).writeString("\n");
    out.writeString("   over params=").writeUint(o.paramCount()).writeString(" optional=");
    out.writeUint(o.optionalCount()).writeString("\n");
}

// The end of the last slot this traits declares itself.
uint32_t ownSlotsEnd(const TraitsBindings* tb)
{
    const uint32_t first = tb->base() ? tb->base()->slotCount() : 0;
    uint32_t end = 0;
    for (uint32_t i = first; i < tb->slotCount(); ++i) {
        const uint32_t size = holdsPointer(tb->slotStorage(i)) || tb->slotStorage(i) == SlotStorageType::Number ? 8 : 4;
        end = std::max(end, tb->slotOffset(i) + size);
    }
    return end;
}

} // namespace

// ---- Public entry ---------------------------------------------------------------

void Traits::resolveTraitsSignatures(Toplevel* toplevel)
{
    if (isResolved())
        return;
    if (m_base)
        m_base->resolveTraitsSignatures(toplevel);
    // A secondary class's list begins with the class itself once a subclass
    // shares it.
    for (Traits* const* p = m_secondarySupertypes; *p; ++p) {
        if (*p != this)
            (*p)->resolveTraitsSignatures(toplevel);
    }
    resolveSelf(toplevel);
}

void Traits::resolveSelf(Toplevel* toplevel)
{
    if (isResolved())
        return;
    forgetBindings();
    TraitsBindings* tb = buildTraitsBindings(toplevel, true);
    synthesizeInit(toplevel, tb);
    if (m_kind != TraitsPosType::Singleton && m_kind != TraitsPosType::Rt)
        computeInstanceSize(tb);

    bool legal = checkOverrideSignatures(toplevel, tb);
    if (!isInterface())
        legal = checkInterfaceImplementations(toplevel, tb) && legal;
    if (!legal) {
        if (m_core->config().verifyOnly)
            m_core->console().writeString("ILLEGAL OVERRIDE\n");
        if (toplevel)
            raiseAbcVerifyError(toplevel, kErrIllegalOverride, qualifiedName(),
                                m_base ? m_base->qualifiedName() : qualifiedName());
    }

    buildSlotBitmap(tb);
    setFlag(kResolved);
    if (m_core->isVerbose(VmCore::kVerboseTraits)) {
        TextWriter& out = m_core->console();
        out.writeString("Resolved ");
        describe(out);
        out.writeString("\n");
    }
}

// ---- Initialiser and sizes ------------------------------------------------------------

// Each own slot or constant whose declared value is not all zero, with that
// value, until visit answers false.
template <typename Visit>
void Traits::forEachNonZeroDefault(Toplevel* toplevel, TraitsBindings* tb, Visit visit)
{
    TraitsListReader reader(this);
    TraitEntry entry;
    TraitsBuilder::TraitName name;
    while (reader.next(entry)) {
        if (entry.kind != TraitEntry::kSlot && entry.kind != TraitEntry::kConst)
            continue;
        TraitsBuilder::readTraitName(this, entry.nameIndex, toplevel, name);
        const uint32_t slot = slotIndexOf(tb->names().get(name.name, name.ns));
        Traits* type = tb->slotType(slot);
        const Atom value = m_pool->getDefaultValue(toplevel, int32_t(entry.valueIndex), entry.valueKind, type);
        if (!isZeroDefault(tb->slotStorage(slot), value) && !visit(slot, value))
            return;
    }
}

// Slots whose default is not all zero need an initialiser to store it.
void Traits::synthesizeInit(Toplevel* toplevel, TraitsBindings* tb)
{
    if (m_init)
        return;
    bool needed = false;
    forEachNonZeroDefault(toplevel, tb, [&](uint32_t, Atom) {
        needed = true;
        return false;
    });
    if (!needed)
        return;
    MethodInfo* init = MethodInfo::create(m_core->gc(), -1, m_pool, nullptr, 0, nullptr, nullptr);
    init->setAbcBody(kSynthesizedInitBody);
    init->setFlags(MethodInfo::kResolved);
    init->makeMethodOf(this);
    setInit(init);
}

void Traits::initSlotDefaults(VmObject* object, Toplevel* toplevel)
{
    forEachNonZeroDefault(toplevel, getBindings(), [object](uint32_t slot, Atom value) {
        object->writeSlot(slot, value);
        return true;
    });
}

// The native part plus the slots added since the nearest ancestor of another
// native size (whose native part holds the slots before), then the dynamic
// property table.
void Traits::computeInstanceSize(TraitsBindings* tb)
{
    const Traits* first = this;
    while (first->m_base && first->m_base->m_nativeSize == m_nativeSize)
        first = first->m_base;
    uint32_t added;
    if (!first->m_base)
        added = tb->slotAreaSize();
    else if (first == this)
        added = 0;
    else
        added = tb->slotAreaSize() - const_cast<Traits*>(first)->getBindings()->slotAreaSize();
    m_totalSize = m_nativeSize + added;
    // A native class whose C++ part leaves no room for the slots it declares
    // would have them written over whatever follows the object.
    if (tb->hasLayout() && ownSlotsEnd(tb) > m_totalSize) {
        std::fprintf(stderr, "Inconsistent native class: its declared slots end at %u, beyond its %u bytes\n",
                     ownSlotsEnd(tb), m_totalSize);
        std::abort();
    }

    const bool xml = m_builtinType == BuiltinType::XML || m_builtinType == BuiltinType::XMLList;
    const bool inheritsTable = m_base && m_base->m_base && m_base->m_dynamicTableOffset != 0;
    if ((isDynamic() || inheritsTable) && !xml) {
        m_dynamicTableOffset = (m_totalSize + 7) & ~7u;
        m_totalSize = m_dynamicTableOffset + kDynamicTableSize;
    }
}

void Traits::buildSlotBitmap(TraitsBindings* tb)
{
    m_slotBitmap.build(m_core->gc(), *tb, m_totalSize);
}

// ---- Overrides and interfaces --------------------------------------------------------

bool Traits::checkOverrideSignatures(Toplevel* toplevel, TraitsBindings* tb)
{
    TraitsBindings* baseTb = tb->base();
    if (!baseTb)
        return true;
    bool legal = true;
    for (uint32_t id = 0; id < baseTb->methodCount(); ++id) {
        MethodInfo* virt = baseTb->method(id);
        MethodInfo* over = tb->method(id);
        if (virt && over && virt != over)
            legal = reportSignatureMismatch(toplevel, virt, over) && legal;
    }
    return legal;
}

bool Traits::checkInterfaceImplementations(Toplevel* toplevel, TraitsBindings* tb)
{
    bool legal = true;
    for (Traits* const* p = m_secondarySupertypes; *p; ++p) {
        Traits* iface = *p;
        if (!iface->isInterface())
            continue;
        TraitsBindings* itb = iface->getBindings();
        const MultinameHashtable& names = itb->names();
        for (int32_t i = names.next(0); i != 0; i = names.next(i)) {
            const MultinameHashtable::Quad& quad = names.quadAt(i);
            legal = checkImplementation(toplevel, itb, quad.value, tb, tb->findBinding(quad.name, quad.ns)) && legal;
        }
    }
    return legal;
}

// A method by a method, an accessor by an accessor with the getter and setter
// the interface has.
bool Traits::checkImplementation(Toplevel* toplevel, TraitsBindings* itb, Binding ib, TraitsBindings* tb, Binding b)
{
    if (isMethodBinding(ib)) {
        if (!isMethodBinding(b))
            return false;
        return reportSignatureMismatch(toplevel, itb->method(methodIdOf(ib)), tb->method(methodIdOf(b)));
    }
    if (!isAccessorBinding(ib) || !isAccessorBinding(b))
        return false;
    if ((hasGetter(ib) && !hasGetter(b)) || (hasSetter(ib) && !hasSetter(b)))
        return false;
    bool legal = true;
    if (hasGetter(ib))
        legal = reportSignatureMismatch(toplevel, itb->method(getterIdOf(ib)), tb->method(getterIdOf(b))) && legal;
    if (hasSetter(ib))
        legal = reportSignatureMismatch(toplevel, itb->method(setterIdOf(ib)), tb->method(setterIdOf(b))) && legal;
    return legal;
}

// Whether `over` may stand for `virt`: the same result type, the same
// parameter counts and types, and a receiver that is a subtype of virt's.
bool Traits::reportSignatureMismatch(Toplevel* toplevel, MethodInfo* virt, MethodInfo* over)
{
    if (!virt || !over)
        return false;
    const DeclaredTypes v(virt, toplevel);
    const DeclaredTypes o(over, toplevel);
    if (!v.known() || !o.known())
        return true;
    if (v.returnType() != o.returnType())
        return reportMismatch(m_core, "return types dont match", v, o, virt, over);
    if (v.paramCount() != o.paramCount() || v.optionalCount() != o.optionalCount()) {
        reportCountMismatch(m_core, v, o);
        return false;
    }
    Traits* receiver = v.paramType(0);
    if (receiver && !isSubtypeOf(receiver)) {
        if (receiver->builtinType() != BuiltinType::Object || !hasPlainPointerRepresentation(m_builtinType))
            return reportMismatch(m_core, "param 0 incompatible", v, o, virt, over, 0);
        over->setFlags(MethodInfo::kUnboxedThisOverride);
    }
    if (virt->flags() & MethodInfo::kUnboxedThisOverride)
        over->setFlags(MethodInfo::kUnboxedThisOverride);
    for (uint32_t i = 1; i <= v.paramCount(); ++i) {
        if (v.paramType(i) != o.paramType(i))
            return reportMismatch(m_core, nullptr, v, o, virt, over, i);
    }
    return true;
}

// ---- Binding types ----------------------------------------------------------------------

Traits* Traits::bindingTraits(Binding b)
{
    TraitsBindings* tb = getBindings();
    if (isSlotBinding(b))
        return tb->hasLayout() ? tb->slotType(slotIndexOf(b)) : nullptr;
    if (hasGetter(b) && tb->hasLayout()) {
        MethodInfo* getter = tb->method(getterIdOf(b));
        return getter ? DeclaredTypes(getter, nullptr).returnType() : nullptr;
    }
    return nullptr;
}

} // namespace razuvez
