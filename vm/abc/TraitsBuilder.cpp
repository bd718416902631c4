#include "vm/abc/TraitsBuilder.h"

#include <algorithm>
#include <atomic>

#include "vm/abc/AbcData.h"
#include "vm/abc/AbcVerifyError.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/abc/TraitsListReader.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/MultinameHashtable.h"
#include "vm/core/Namespace.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/TextWriter.h"
#include "vm/core/VmCore.h"

namespace razuvez {

namespace {

// Marks a slot that no trait has placed yet.
constexpr uint32_t kUnplacedLayout = 0xFFFFFFFF;

// The binding kind bit t of a trait in the override rule.
uint8_t overrideKindBit(uint8_t traitKind)
{
    switch (traitKind) {
    case TraitEntry::kMethod:
        return 1;
    case TraitEntry::kGetter:
        return 5;
    case TraitEntry::kSetter:
        return 6;
    default:
        return 0;
    }
}

constexpr uint8_t bit(uint8_t t) { return uint8_t(1u << t); }

// By base binding kind: the trait kinds that may be declared over it, and
// those that must then carry the override attribute.
constexpr uint8_t kAllowedOver[8] = {
    bit(1) | bit(5) | bit(6), bit(1), 0, 0, 0, bit(5) | bit(6), bit(5) | bit(6), bit(5) | bit(6),
};
constexpr uint8_t kNeedsOverride[8] = {0, bit(1), 0, 0, 0, bit(5), bit(6), bit(5) | bit(6)};

SlotStorageType storageOf(const Traits* type)
{
    if (!type)
        return SlotStorageType::Atom;
    switch (type->builtinType()) {
    case BuiltinType::Object:
    case BuiltinType::Void:
        return SlotStorageType::Atom;
    case BuiltinType::String:
        return SlotStorageType::String;
    case BuiltinType::Namespace:
        return SlotStorageType::Namespace;
    case BuiltinType::Int:
        return SlotStorageType::Int;
    case BuiltinType::Uint:
        return SlotStorageType::Uint;
    case BuiltinType::Boolean:
        return SlotStorageType::Boolean;
    case BuiltinType::Number:
        return SlotStorageType::Number;
    default:
        return SlotStorageType::Object;
    }
}

bool isFourByte(SlotStorageType s)
{
    return s == SlotStorageType::Int || s == SlotStorageType::Uint || s == SlotStorageType::Boolean;
}

constexpr uint32_t roundUp8(uint32_t n) { return (n + 7) & ~7u; }

// Whether an implementation binding can stand for an interface member.
bool admitsImplementation(Binding interfaceBinding, Binding b)
{
    if (isMethodBinding(interfaceBinding))
        return isMethodBinding(b);
    if (isAccessorBinding(interfaceBinding))
        return isAccessorBinding(b);
    return false;
}

} // namespace

void TraitsBuilder::readTraitName(Traits* traits, uint32_t nameIndex, Toplevel* toplevel, TraitName& out)
{
    VmCore* core = traits->core();
    traits->pool()->parseQName(int32_t(nameIndex), out.multiname, toplevel);
    out.name = out.multiname.name();
    int32_t version = kMaxApiVersion;
    const int32_t count = out.multiname.namespaceCount();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t v = apiVersionForIndex(out.multiname.namespaceAt(i)->apiVersion(), core->apiVersionSeries());
        version = std::min(version, v);
    }
    out.ns = core->getVersionedNamespace(out.multiname.namespaceAt(0), version);
}

TraitsBuilder::TraitsBuilder(Traits* traits, Toplevel* toplevel, bool withLayout)
    : m_traits(traits), m_toplevel(toplevel), m_withLayout(withLayout), m_core(traits->core()),
      m_pool(traits->pool())
{
}

TraitsBindings* TraitsBuilder::build()
{
    TVgc::GC* gc = m_core->gc();
    m_names = MultinameHashtable::create(gc, MultinameHashtable::ValueStore::kPlainWord,
                                         int32_t(m_traits->initialBindingsCapacity()));
    if (m_traits->kind() == TraitsPosType::Catch)
        return buildCatchBindings();

    if (Traits* base = m_traits->base()) {
        m_baseBindings = base->getBindings();
        if (m_withLayout && !m_baseBindings->hasLayout())
            fail(kErrCorruptAbc);
        m_baseSlotCount = m_slotCount = m_baseBindings->slotCount();
        m_baseMethodCount = m_methodCount = m_baseBindings->methodCount();
        enterProtectedBaseNames();
    }
    bindTraits();
    TraitsBindings* tb =
        TraitsBindings::create(gc, m_traits, m_baseBindings, m_names, m_slotCount, m_methodCount, m_withLayout);
    if (m_withLayout) {
        layoutSlots(tb);
        fillMethods(tb);
    }
    if (!m_traits->isInterface() && m_traits->hasFlag(Traits::kHasOwnInterfaces))
        bindInterfaceMethods(tb);
    return tb;
}

// A catch scope binds its variable as slot 0, typed by the exception entry.
TraitsBindings* TraitsBuilder::buildCatchBindings()
{
    const uint8_t* p = m_traits->abcPosition();
    Traits* type = m_pool->resolveTypeName(int32_t(readAbcU32(p)), m_toplevel);
    m_names->add(m_traits->name(), m_traits->ns(), makeBinding(BindingKind::VarSlot, 0));
    TraitsBindings* tb = TraitsBindings::create(m_core->gc(), m_traits, nullptr, m_names, 1, 0, m_withLayout);
    if (m_withLayout) {
        const SlotStorageType storage = storageOf(type);
        tb->slots()[0] = SlotInfo{type, makeSlotLayout(storage, m_traits->nativeSize())};
        tb->m_slotAreaSize = roundUp8(isFourByte(storage) ? 4 : 8);
    }
    return tb;
}

// Protected members of the base stay reachable under this traits' own
// protected namespace.
void TraitsBuilder::enterProtectedBaseNames()
{
    Namespace* own = m_traits->protectedNamespace();
    Namespace* baseProtected = m_traits->base()->protectedNamespace();
    if (!own || !baseProtected)
        return;
    const MultinameHashtable& baseNames = m_baseBindings->names();
    for (int32_t i = baseNames.next(0); i != 0; i = baseNames.next(i)) {
        const MultinameHashtable::Quad& quad = baseNames.quadAt(i);
        if (quad.ns == baseProtected)
            m_names->add(quad.name, own, quad.value);
    }
}

// Slot ids of the block are trusted only when every base with slots comes
// from the same block.
bool TraitsBuilder::slotIdsHonoured() const
{
    for (const TraitsBindings* tb = m_baseBindings; tb && tb->slotCount() > 0; tb = tb->base()) {
        const PoolObject* pool = tb->owner()->pool();
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (pool != m_pool)
            return false;
    }
    return true;
}

void TraitsBuilder::bindTraits()
{
    TraitsListReader reader(m_traits);
    const bool honourSlotIds = slotIdsHonoured();
    TraitEntry entry;
    TraitName name;
    while (reader.next(entry)) {
        readTraitName(m_traits, entry.nameIndex, m_toplevel, name);
        switch (entry.kind) {
        case TraitEntry::kSlot:
        case TraitEntry::kConst:
        case TraitEntry::kClass:
            bindSlot(entry, name, reader.count(), honourSlotIds);
            break;
        case TraitEntry::kGetter:
        case TraitEntry::kSetter:
            bindAccessor(entry, name);
            break;
        case TraitEntry::kMethod:
            bindMethod(entry, name);
            break;
        default:
            fail(kErrCorruptAbc);
        }
    }
}

void TraitsBuilder::bindSlot(const TraitEntry& entry, const TraitName& name, uint32_t traitCount,
                             bool honourSlotIds)
{
    const bool honoured = honourSlotIds && entry.id != 0;
    const uint32_t index = honoured ? entry.id - 1 : m_slotCount;
    if (m_toplevel) {
        // Ids of a subclass continue after the base's slots of the same block.
        if (honoured && index >= traitCount + m_baseSlotCount)
            fail(kErrCorruptAbc);
        if (index < m_baseSlotCount)
            failIllegalOverride(name);
        if (m_names->get(name.name, name.ns) != kBindingNone)
            fail(kErrCorruptAbc);
        if (m_traits->isInterface())
            fail(kErrInterfaceSlot, m_traits->qualifiedName());
    }
    m_slotCount = std::max(m_slotCount, index + 1);
    const BindingKind kind = entry.kind == TraitEntry::kSlot ? BindingKind::VarSlot : BindingKind::ConstSlot;
    m_names->add(name.name, name.ns, makeBinding(kind, index));
}

void TraitsBuilder::bindAccessor(const TraitEntry& entry, const TraitName& name)
{
    const Binding accessorBits = entry.kind == TraitEntry::kGetter ? Binding(BindingKind::Getter)
                                                                   : Binding(BindingKind::Setter);
    const Binding own = m_names->get(name.name, name.ns);
    Binding b;
    if (isAccessorBinding(own)) {
        b = own | accessorBits;
    } else {
        const Binding inherited = checkOverride(entry, name);
        if (isAccessorBinding(inherited)) {
            b = inherited | accessorBits;
        } else {
            b = makeBinding(BindingKind(accessorBits), m_methodCount);
            m_methodCount += 2;
        }
    }
    m_names->add(name.name, name.ns, b);
}

void TraitsBuilder::bindMethod(const TraitEntry& entry, const TraitName& name)
{
    const Binding inherited = checkOverride(entry, name);
    const uint32_t id = isMethodBinding(inherited) ? methodIdOf(inherited) : m_methodCount++;
    m_names->add(name.name, name.ns, makeBinding(BindingKind::Method, id));
}

Binding TraitsBuilder::checkOverride(const TraitEntry& entry, const TraitName& name)
{
    Binding inherited = kBindingNone;
    if (m_baseBindings) {
        Namespace* ns = name.ns;
        Namespace* baseProtected = m_traits->base()->protectedNamespace();
        if (baseProtected && ns == m_traits->protectedNamespace())
            ns = baseProtected;
        inherited = m_baseBindings->findBinding(name.name, ns);
    }
    const uint8_t k = uint8_t(bindingKind(inherited));
    const uint8_t t = bit(overrideKindBit(entry.kind));
    const bool hasOverride = entry.hasAttribute(TraitEntry::kOverride);
    const bool legal = (kAllowedOver[k] & t) != 0 && hasOverride == ((kNeedsOverride[k] & t) != 0);
    if (!legal) {
        if (m_core->isVerbose(VmCore::kVerboseTraits) || m_core->config().verifyOnly)
            warn("illegal override in ", &name);
        failIllegalOverride(name);
    }
    return inherited;
}

// ---- Layout -------------------------------------------------------------------

uint32_t TraitsBuilder::slotAreaStart() const
{
    if (m_traits->slotsOffset() != 0)
        return m_traits->slotsOffset();
    if (Traits* base = m_traits->base())
        return base->dynamicTableOffset() != 0 ? base->dynamicTableOffset() : base->totalSize();
    return m_traits->nativeSize();
}

Traits* TraitsBuilder::slotType(const TraitEntry& entry)
{
    if (entry.kind == TraitEntry::kClass)
        return m_pool->classAt(int32_t(entry.index));
    return m_pool->resolveTypeName(int32_t(entry.typeName), m_toplevel);
}

// Four-byte slots first, then pointers and atoms, then Numbers, each group
// starting at a multiple of 8.
void TraitsBuilder::layoutSlots(TraitsBindings* tb)
{
    SlotInfo* slots = tb->slots();
    for (uint32_t i = 0; i < m_baseSlotCount; ++i)
        slots[i] = m_baseBindings->slot(i);
    for (uint32_t i = m_baseSlotCount; i < m_slotCount; ++i)
        slots[i] = SlotInfo{nullptr, kUnplacedLayout};

    const SlotCounts counts = typeSlots(slots);
    const uint32_t ownSlots = m_slotCount - m_baseSlotCount;
    const uint32_t holes = ownSlots - counts.total();
    const uint32_t start = slotAreaStart();
    uint32_t fourByteCursor = start;
    uint32_t pointerCursor = roundUp8(start + 4 * counts.fourByte);
    uint32_t numberCursor = roundUp8(pointerCursor + 8 * (counts.pointer + holes));
    const uint32_t end = numberCursor + 8 * counts.number;
    for (uint32_t i = m_baseSlotCount; i < m_slotCount; ++i) {
        SlotInfo& slot = slots[i];
        if (slot.layout == kUnplacedLayout)
            continue;
        const SlotStorageType storage = SlotStorageType(slot.layout);
        uint32_t& cursor = isFourByte(storage) ? fourByteCursor
            : storage == SlotStorageType::Number ? numberCursor
                                                 : pointerCursor;
        slot.layout = makeSlotLayout(storage, cursor);
        cursor += isFourByte(storage) ? 4 : 8;
    }
    for (uint32_t i = m_baseSlotCount; i < m_slotCount; ++i) {
        if (slots[i].layout != kUnplacedLayout)
            continue;
        warnUndefinedSlot(i);
        slots[i] = SlotInfo{nullptr, makeSlotLayout(SlotStorageType::Atom, pointerCursor)};
        pointerCursor += 8;
    }
    const uint32_t ownArea = ownSlots == 0 ? 0 : end - start;
    const uint32_t baseArea = m_baseBindings ? m_baseBindings->slotAreaSize() : 0;
    tb->m_slotAreaSize = roundUp8(baseArea + ownArea);
}

// Gives each own slot its type and storage (the layout word holds the storage
// alone until the offsets are known) and counts the slots of each size.
TraitsBuilder::SlotCounts TraitsBuilder::typeSlots(SlotInfo* slots)
{
    SlotCounts counts;
    uint32_t placed = 0;
    TraitsListReader reader(m_traits);
    TraitEntry entry;
    TraitName name;
    while (reader.next(entry)) {
        if (!entry.isDataTrait())
            continue;
        readTraitName(m_traits, entry.nameIndex, m_toplevel, name);
        const Binding b = m_names->get(name.name, name.ns);
        if (!isSlotBinding(b) || slotIndexOf(b) < m_baseSlotCount)
            fail(kErrCorruptAbc);
        Traits* type = slotType(entry);
        const SlotStorageType storage = storageOf(type);
        if (isFourByte(storage))
            ++counts.fourByte;
        else if (storage == SlotStorageType::Number)
            ++counts.number;
        else
            ++counts.pointer;
        SlotInfo& slot = slots[slotIndexOf(b)];
        if (slot.layout == kUnplacedLayout)
            ++placed;
        slot = SlotInfo{type, uint32_t(storage)};
    }
    // Two traits in one slot leave the counts ahead of the slots.
    if (counts.total() != placed)
        fail(kErrCorruptAbc);
    return counts;
}

void TraitsBuilder::warnUndefinedSlot(uint32_t index)
{
    if (!m_core->isVerbose(VmCore::kVerboseTraits))
        return;
    TextWriter& out = m_core->console();
    out.writeString("WARNING: slot ").writeUint(index).writeString(" on ");
    m_traits->print(out);
    out.writeString(" not defined by compiler.  Using *\n");
}

// The base's methods first; a method, getter or setter of this traits takes
// the dispatch id its binding names, unless the base's method there is final.
void TraitsBuilder::fillMethods(TraitsBindings* tb)
{
    MethodInfo** methods = tb->methods();
    for (uint32_t i = 0; i < m_baseMethodCount; ++i)
        methods[i] = m_baseBindings->method(i);

    TraitsListReader reader(m_traits);
    TraitEntry entry;
    TraitName name;
    while (reader.next(entry)) {
        if (entry.kind != TraitEntry::kMethod && entry.kind != TraitEntry::kGetter && entry.kind != TraitEntry::kSetter)
            continue;
        readTraitName(m_traits, entry.nameIndex, m_toplevel, name);
        const Binding b = m_names->get(name.name, name.ns);
        const bool expected = entry.kind == TraitEntry::kMethod ? isMethodBinding(b)
            : entry.kind == TraitEntry::kGetter                 ? hasGetter(b)
                                                                : hasSetter(b);
        if (!expected)
            fail(kErrCorruptAbc);
        const uint32_t id = entry.kind == TraitEntry::kSetter ? setterIdOf(b) : methodIdOf(b);
        if (id < m_baseMethodCount && methods[id] && (methods[id]->flags() & MethodInfo::kFinal)) {
            if (m_core->isVerbose(VmCore::kVerboseTraits))
                warn("illegal override of final ", &name);
            failIllegalOverride(name);
        }
        methods[id] = m_pool->methodAt(int32_t(entry.index));
    }
}

// Interface members that this traits implements under a public name are
// entered again under the interface's namespace.
void TraitsBuilder::bindInterfaceMethods(TraitsBindings* tb)
{
    Traits* base = m_traits->base();
    Namespace* publicNs = m_core->getVersionedNamespace(m_core->publicNamespace(), m_pool->apiVersion());
    for (Traits* const* p = m_traits->secondarySupertypes(); *p; ++p) {
        Traits* iface = *p;
        if (!iface->isInterface() || (base && base->isSubtypeOf(iface)))
            continue;
        const MultinameHashtable& names = iface->getBindings()->names();
        for (int32_t i = names.next(0); i != 0; i = names.next(i)) {
            const MultinameHashtable::Quad& quad = names.quadAt(i);
            if (admitsImplementation(quad.value, tb->findBinding(quad.name, quad.ns)))
                continue;
            const Binding b = tb->findBinding(quad.name, publicNs);
            if (admitsImplementation(quad.value, b))
                m_names->add(quad.name, quad.ns, b);
        }
    }
}

// ---- Reports --------------------------------------------------------------------

void TraitsBuilder::warn(const char* text, const TraitName* name)
{
    TextWriter& out = m_core->console();
    out.writeString(text);
    m_traits->print(out);
    if (name) {
        out.writeString(": ");
        name->multiname.print(out);
    }
    out.writeString("\n");
}

String* TraitsBuilder::nameText(const TraitName& name)
{
    StringOutputBuffer buffer(m_core->gc());
    TextWriter writer(&buffer);
    name.multiname.print(writer);
    return m_core->newStringFromUtf8(buffer.text(), buffer.length());
}

void TraitsBuilder::failIllegalOverride(const TraitName& name)
{
    if (!m_toplevel)
        fail(kErrIllegalOverride);
    fail(kErrIllegalOverride, nameText(name), m_traits->qualifiedName());
}

void TraitsBuilder::fail(int32_t id, String* arg1, String* arg2) { raiseAbcVerifyError(m_toplevel, id, arg1, arg2); }

} // namespace razuvez
