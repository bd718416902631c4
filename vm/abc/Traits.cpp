/*
 * Builds the runtime description of a type: its place in the inheritance graph, its names, and its
 * binding and metadata tables. The constructor settles the supertypes at once by copying from the
 * base, so the base's own must be settled before. Bindings and metadata are made on demand, held
 * through weak references that let the collector drop them, and rebuilt at the next request.
 * Metadata is indexed by the slot and method numbers of the bindings, so building it asks for the
 * bindings first.
 */
#include "vm/abc/Traits.h"

#include "vm/abc/AbcData.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/abc/TraitsBuilder.h"
#include "vm/abc/TraitsListReader.h"
#include "vm/abc/TraitsMetadata.h"
#include "vm/core/BoundedCache.h"
#include "vm/core/MultinameHashtable.h"
#include "vm/core/Namespace.h"
#include "vm/core/String.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/TextWriter.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GCList.h"
#include "vm/gc/GCWeakRef.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

namespace {

// The list of every traits without interfaces or deep ancestors.
Traits* const kEmptySupertypeList[1] = {nullptr};

// Indexed by the numeric TraitsPosType in describe, so the order must follow that enum.
const char* const kPosTypeNames[] = {"instance", "class", "script", "catch", "activation", "singleton", "rt",
                                     "interface"};

bool listBeginsWith(Traits* const* list, const Traits* t) { return list[0] == t; }

uint32_t listLength(Traits* const* list)
{
    uint32_t n = 0;
    while (list[n])
        ++n;
    return n;
}

} // namespace

// Any, Object and Void form one group and the plain pointer types another; two different types
// match only inside the same group.
bool isRepresentationCompatible(BuiltinType a, BuiltinType b)
{
    if (a == b)
        return true;
    auto isAtomLike = [](BuiltinType t) {
        return t == BuiltinType::Any || t == BuiltinType::Object || t == BuiltinType::Void;
    };
    if (isAtomLike(a) && isAtomLike(b))
        return true;
    return hasPlainPointerRepresentation(a) && hasPlainPointerRepresentation(b);
}

// ---- Construction -----------------------------------------------------------

Traits::Traits(PoolObject* pool, Traits* base, uint16_t nativeSize, uint16_t slotsOffset,
               const uint8_t* abcPosition, TraitsPosType kind)
    : m_core(pool->core()), m_base(base), m_pool(pool), m_abcPosition(abcPosition), m_nativeSize(nativeSize),
      m_slotsOffset(slotsOffset), m_totalSize(nativeSize), m_kind(kind)
{
    TVgc::GC* gc = m_core->gc();
    // An empty weak reference instead of null lets getBindings and getMetadata call get() without
    // a check; a null result means there is no table to reuse.
    m_bindings = static_cast<TVgc::GCWeakRef*>(gc->emptyWeakRef());
    m_metadata = static_cast<TVgc::GCWeakRef*>(gc->emptyWeakRef());
    initPrimarySupertypes();
    initSecondarySupertypes();
}

Traits* Traits::create(PoolObject* pool, Traits* base, uint16_t nativeSize, uint16_t slotsOffset,
                       const uint8_t* abcPosition, TraitsPosType kind)
{
    TVgc::GC* gc = pool->core()->gc();
    return new (gc, TVgc::GC::Zero | TVgc::GC::Finalize) Traits(pool, base, nativeSize, slotsOffset, abcPosition, kind);
}

Traits::~Traits()
{
    // These four are the reference-counted fields, set through writeBarrierRC; the others are left
    // to the collector. create asks for Finalize so that this runs.
    TVgc::GC::clearRCSlot(&m_namespace);
    TVgc::GC::clearRCSlot(&m_name);
    TVgc::GC::clearRCSlot(&m_protectedNamespace);
    TVgc::GC::clearRCSlot(&m_qualifiedName);
}

bool Traits::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_base);
    gc->markReference(m_typeParameter);
    gc->markReference(m_secondaryHitCache);
    for (Traits* t : m_primarySupertypes)
        gc->markReference(t);
    // The empty list is static memory, not a collector block, so it is not marked.
    if (m_secondarySupertypes != kEmptySupertypeList)
        gc->markReference(m_secondarySupertypes);
    gc->markReference(m_pool);
    gc->markReference(m_instanceTraits);
    gc->markReference(m_namespace);
    gc->markReference(m_name);
    gc->markReference(m_protectedNamespace);
    gc->markReference(m_init);
    gc->markReference(m_slotBitmap.vector());
    // Marking the weak reference objects does not keep the tables behind them alive.
    gc->markReference(m_bindings);
    gc->markReference(m_metadata);
    gc->markReference(m_declaringScope);
    gc->markReference(m_qualifiedName);
    return false;
}

// ---- Fields -------------------------------------------------------------------

void Traits::setNamespace(Namespace* ns) { TVgc::GC::writeBarrierRC(m_core->gc(), this, &m_namespace, ns); }

void Traits::setName(String* name) { TVgc::GC::writeBarrierRC(m_core->gc(), this, &m_name, name); }

void Traits::setProtectedNamespace(Namespace* ns)
{
    TVgc::GC::writeBarrierRC(m_core->gc(), this, &m_protectedNamespace, ns);
}

void Traits::setInit(MethodInfo* init) { TVgc::GC::writeBarrier(m_core->gc(), this, &m_init, init); }

void Traits::setInstanceTraits(Traits* instanceTraits)
{
    TVgc::GC::writeBarrier(m_core->gc(), this, &m_instanceTraits, instanceTraits);
}

void Traits::setDeclaringScope(ScopeTypes* scope)
{
    TVgc::GC::writeBarrier(m_core->gc(), this, &m_declaringScope, scope);
}

// ---- Supertypes ---------------------------------------------------------------

void Traits::initPrimarySupertypes()
{
    // Slot d holds the ancestor at depth d. A root class takes slot 0; its child copies that and
    // takes slot 1. Once the slots run out a type gets kSecondaryOffset, and so does everything
    // below it; such types must be found through the secondary list.
    if (m_base) {
        for (uint32_t d = 0; d < kPrimaryDepth; ++d)
            m_primarySupertypes[d] = m_base->m_primarySupertypes[d];
        const uint8_t baseOffset = m_base->m_primaryOffset;
        if (baseOffset == kSecondaryOffset || baseOffset == kPrimaryDepth - 1) {
            m_primaryOffset = kSecondaryOffset;
            return;
        }
        m_primaryOffset = uint8_t(baseOffset + 1);
        m_primarySupertypes[m_primaryOffset] = this;
        return;
    }
    // An interface can be reached at differing depths, so it takes no slot and is found through
    // the secondary lists.
    if (isInterface()) {
        m_primaryOffset = kSecondaryOffset;
        return;
    }
    m_primaryOffset = 0;
    m_primarySupertypes[0] = this;
}

// Depth first over the interface names of this traits' record and of every
// interface found; those the base has already and duplicates are left out.
void Traits::initSecondarySupertypes()
{
    TVgc::GCList<Traits> interfaces(m_core->gc(), 0);
    if (m_kind == TraitsPosType::Instance || m_kind == TraitsPosType::Interface)
        collectInterfaces(interfaces);

    if (interfaces.length() > 0) {
        setFlag(kHasOwnInterfaces);
        Traits* const* baseList = m_base ? m_base->m_secondarySupertypes : kEmptySupertypeList;
        const uint32_t baseCount = listLength(baseList);
        // A base without a primary slot must be listed here, unless a subtype without interfaces
        // has already put it at the front of its own list; then the copied entries include it.
        const bool addBase = m_base && m_base->m_primaryOffset == kSecondaryOffset && !listBeginsWith(baseList, m_base);
        const uint32_t total = baseCount + (addBase ? 1 : 0) + interfaces.length();
        Traits** list = allocateSupertypeList(total);
        uint32_t n = 0;
        for (uint32_t i = 0; i < baseCount; ++i)
            list[n++] = baseList[i];
        if (addBase)
            list[n++] = m_base;
        for (uint32_t i = 0; i < interfaces.length(); ++i)
            list[n++] = interfaces.get(i);
        setSecondarySupertypes(list);
        return;
    }
    if (!m_base) {
        m_secondarySupertypes = const_cast<Traits**>(kEmptySupertypeList);
        return;
    }
    // A type without new interfaces shares its base's list. A deep base must be in that list, so
    // the first such subtype replaces it: for base D with [I] it becomes [D, I]. Later subtypes
    // see D in front and share the list as it is.
    if (m_base->m_primaryOffset == kSecondaryOffset && !listBeginsWith(m_base->m_secondarySupertypes, m_base)) {
        Traits* const* old = m_base->m_secondarySupertypes;
        const uint32_t count = listLength(old);
        Traits** list = allocateSupertypeList(count + 1);
        list[0] = m_base;
        for (uint32_t i = 0; i < count; ++i)
            list[i + 1] = old[i];
        m_base->setSecondarySupertypes(list);
    }
    setSecondarySupertypes(m_base->m_secondarySupertypes);
}

void Traits::collectInterfaces(TVgc::GCList<Traits>& found)
{
    TVgc::GCList<Traits> pending(m_core->gc(), 0);
    pending.add(this);
    while (!pending.isEmpty()) {
        Traits* t = pending.removeLast();
        const uint8_t* p = nullptr;
        const uint32_t count = TraitsListReader::interfaceNames(t->m_abcPosition, p);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t nameIndex = readAbcU32(p);
            // Name indexes belong to the pool that t came from, which may differ from the pool of
            // this traits.
            Traits* iface = t->m_pool->resolveTypeName(int32_t(nameIndex), nullptr);
            // An interface already found is not queued again, so shared parents are expanded once
            // and a cycle ends. One that the base has is dropped along with its parents, which the
            // base has too.
            if (!iface || found.indexOf(iface) >= 0 || (m_base && m_base->isSubtypeOf(iface)))
                continue;
            found.add(iface);
            pending.add(iface);
        }
    }
}

Traits** Traits::allocateSupertypeList(uint32_t count)
{
    // Scanned conservatively: every word is a Traits or the terminating null.
    const size_t bytes = (size_t(count) + 1) * sizeof(Traits*);
    return static_cast<Traits**>(m_core->gc()->allocate(bytes, TVgc::GC::Zero | TVgc::GC::ContainsPointers));
}

void Traits::setSecondarySupertypes(Traits** list)
{
    TVgc::GC::writeBarrier(m_core->gc(), this, &m_secondarySupertypes, list);
}

// Searches the list linearly and leaves the outcome in a one-entry cache for hits or for misses.
// gcTrace marks the hit but not the miss word, so remembering a failed test does not keep the
// other type alive.
bool Traits::isSecondarySubtype(Traits* other)
{
    for (Traits* const* p = m_secondarySupertypes; *p; ++p) {
        if (*p == other) {
            TVgc::GC::writeBarrier(m_core->gc(), this, &m_secondaryHitCache, other);
            return true;
        }
    }
    m_secondaryMissCache = missCacheWord(other);
    return false;
}

// ---- Bindings and metadata ------------------------------------------------------

TraitsBindings* Traits::getBindings()
{
    // get() gives null both before the first build and after the collector has taken the table.
    // Until the traits are resolved, the table is built without layout.
    if (auto* tb = static_cast<TraitsBindings*>(m_bindings->get()))
        return tb;
    return buildTraitsBindings(nullptr, isResolved());
}

TraitsMetadata* Traits::getMetadata()
{
    if (auto* md = static_cast<TraitsMetadata*>(m_metadata->get()))
        return md;
    return buildTraitsMetadata();
}

TraitsBindings* Traits::buildTraitsBindings(Toplevel* toplevel, bool withLayout)
{
    if (m_core->isVerbose(VmCore::kVerboseTraits)) {
        m_core->console().writeString("Generate TraitsBindings for ");
        print(m_core->console());
        m_core->console().writeString("\n");
    }
    TraitsBuilder builder(this, toplevel, withLayout);
    TraitsBindings* tb = builder.build();
    const uint32_t entries = uint32_t(tb->names().count());
    // Zero means no table was built yet. The exponent is the smallest that fits, but at least 1: 5
    // entries give 3, so later builds start with room for 8 instead of 2. It is set once and
    // outlives the table.
    if (m_bindingsSizeExponent == 0) {
        uint8_t e = 1;
        while ((uint32_t(1) << e) < entries)
            ++e;
        m_bindingsSizeExponent = e;
    }
    if (m_core->isVerbose(VmCore::kVerboseTraits))
        printBindings(tb);
    cacheBindings(tb);
    return tb;
}

uint32_t Traits::initialBindingsCapacity() const
{
    return m_bindingsSizeExponent == 0 ? 2 : uint32_t(1) << m_bindingsSizeExponent;
}

void Traits::printBindings(TraitsBindings* tb)
{
    TextWriter& out = m_core->console();
    print(out);
    out.writeString(" bindings\n");
    const MultinameHashtable& names = tb->names();
    for (int32_t i = names.next(0); i != 0; i = names.next(i)) {
        const MultinameHashtable::Quad& quad = names.quadAt(i);
        out.writeStringOrNull(quad.name).writeString(":").writeUint64(quad.value).writeString("\n");
    }
    print(out);
    out.writeString(" end bindings \n");
}

void Traits::cacheBindings(TraitsBindings* tb)
{
    TVgc::GC* gc = m_core->gc();
    // The weak reference only finds the table again; the core's cache is handed the table itself.
    TVgc::GC::writeBarrier(gc, this, &m_bindings, gc->weakRefFor(tb));
    m_core->bindingsCache()->add(tb);
}

// Makes the next getBindings build a fresh table. The size exponent stays, so that build starts at
// the known capacity.
void Traits::forgetBindings()
{
    m_bindings = static_cast<TVgc::GCWeakRef*>(m_core->gc()->emptyWeakRef());
}

TraitsMetadata* Traits::buildTraitsMetadata()
{
    if (m_core->isVerbose(VmCore::kVerboseTraits)) {
        m_core->console().writeString("Generate TraitsMetadata for ");
        print(m_core->console());
        m_core->console().writeString("\n");
    }
    TraitsBindings* tb = getBindings();
    // Recurses up the chain, so every ancestor has its metadata before the table of this traits is
    // created from it.
    TraitsMetadata* baseMetadata = m_base ? m_base->getMetadata() : nullptr;
    TraitsMetadata* md = TraitsMetadata::create(m_core->gc(), baseMetadata, m_pool, m_metadataPosition,
                                                tb->slotCount(), tb->methodCount());
    TraitsListReader reader(this);
    TraitEntry entry;
    TraitsBuilder::TraitName name;
    while (reader.next(entry)) {
        if (!entry.metadata)
            continue;
        TraitsBuilder::readTraitName(this, entry.nameIndex, nullptr, name);
        const Binding b = tb->names().get(name.name, name.ns);
        // A getter and a setter share one accessor binding, so the setter test must come before
        // the general one; otherwise a setter's metadata would land on the getter's id. Where the
        // binding fits none of the cases, nothing is stored.
        if (entry.isDataTrait() && isSlotBinding(b))
            md->setSlotMetadata(slotIndexOf(b), entry.metadata);
        else if (entry.kind == TraitEntry::kSetter && isAccessorBinding(b))
            md->setMethodMetadata(setterIdOf(b), entry.metadata);
        else if (isMethodBinding(b) || isAccessorBinding(b))
            md->setMethodMetadata(methodIdOf(b), entry.metadata);
    }
    TVgc::GC* gc = m_core->gc();
    TVgc::GC::writeBarrier(gc, this, &m_metadata, gc->weakRefFor(md));
    m_core->metadataCache()->add(md);
    return md;
}

// ---- Names ------------------------------------------------------------------------

String* Traits::qualifiedName()
{
    // The text is kept after the first call, and setName and setNamespace do not reset it, so both
    // belong before that call.
    if (m_qualifiedName)
        return m_qualifiedName;
    StringOutputBuffer buffer(m_core->gc());
    TextWriter writer(&buffer);
    print(writer);
    String* s = m_core->internUtf8(buffer.text(), buffer.length());
    TVgc::GC::writeBarrierRC(m_core->gc(), this, &m_qualifiedName, s);
    return s;
}

void Traits::print(TextWriter& writer) const
{
    if (!m_name) {
        writer.writeString("{}");
        return;
    }
    VmCore::writeTraitsQualifiedName(writer, m_namespace, m_name);
}

int32_t Traits::namespaceIndex() const
{
    // Compares addresses, not contents, and gives the first match. Entry 0 is the pool's default
    // and is skipped; -1 means the namespace is not in this pool.
    for (int32_t i = 1; i < m_pool->namespaceCount(); ++i) {
        if (m_pool->namespaceAt(i) == m_namespace)
            return i;
    }
    return -1;
}

void Traits::describe(TextWriter& writer) const
{
    if (m_namespace)
        m_namespace->print(writer);
    else
        writer.writeString("(null)");
    writer.writeString("::").writeStringOrNull(m_name);
    writer.writeString(", type:").writeString(kPosTypeNames[uint8_t(m_kind)]);
    // Domains carry no name of their own yet: the address stands for one.
    writer.writeString(",domain:@").writeHex(reinterpret_cast<uintptr_t>(m_pool->domain()));
}

} // namespace razuvez
