/*
 * Turns traits into plain records of names, metadata and members by walking the base chain, the
 * interfaces and their binding tables. The main path is members(): mergedEntries() reduces the
 * tables to one entry per name and namespace, describe() fills a record according to the binding's
 * kind, and appendMetadata() reads the metadata of the traits that hold the entry. Signatures and
 * slot types are read as they stand, so the traits must have been resolved first;
 * constructorParameters() resolves the initialiser by itself. Key strings are interned on demand
 * and kept in m_keys.
 */
#include "vm/abc/TypeDescriber.h"

#include <algorithm>

#include "vm/abc/AbcData.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/abc/TraitsMetadata.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/MethodSignature.h"
#include "vm/core/MultinameHashtable.h"
#include "vm/core/Namespace.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace razuvez {

namespace {

// Indexed by the numeric value of Key, so both lists must keep the same order: Key::Any is 3 and
// picks "*". The array's size comes from kKeyCount, so a text too many fails to compile, while a
// text too few leaves a null pointer at the end.
constexpr const char* kKeyTexts[TypeDescriber::kKeyCount] = {
    "access",     "accessors", "API",        "*",        "bases",    "constructor", "declaredBy", "",
    "interfaces", "isDynamic", "isFinal",    "isStatic", "key",      "metadata",    "method",     "methods",
    "name",       "native",    "optional",   "parameters", "readonly", "readwrite", "returnType", "traits",
    "type",       "uri",       "value",      "variables",  "writeonly",
};

// Entries whose namespace is of another kind are dropped by members().
bool isDescribedKind(const Namespace* ns)
{
    return ns->kind() == Namespace::kPublic || ns->kind() == Namespace::kExplicit;
}

// A null URI and an empty one count alike, as no URI.
bool hasUri(const Namespace* ns)
{
    return ns->uri() && !ns->uri()->isEmpty();
}

// Bit 0 of a quad's versions word flags several namespaces; the smallest API
// version sits above it.
int32_t quadApiVersion(const MultinameHashtable::Quad& quad)
{
    // A word of 7, for example, gives API version 3 and has the flag bit set.
    return int32_t(quad.versions >> 1);
}

} // namespace

TypeDescriber::TypeDescriber(Toplevel* toplevel) : m_toplevel(toplevel) {}

String* TypeDescriber::key(Key k)
{
    // A reference into the cache, so that the assignment below fills the slot for later calls.
    String*& slot = m_keys[uint32_t(k)];
    if (!slot)
        slot = m_toplevel->core()->internLatin1(kKeyTexts[uint32_t(k)]);
    return slot;
}

String* TypeDescriber::typeName(Traits* traits)
{
    if (!traits)
        return key(Key::Any);
    String* name = traits->qualifiedName();
    const int32_t length = name->length();
    // "Foo$" becomes "Foo". The length test comes first because an empty name would otherwise be
    // indexed at -1.
    if (length > 0 && name->charCodeAtIndex(length - 1) == u'$')
        return m_toplevel->core()->internSubstring(name, 0, length - 1);
    return name;
}

// ---- Metadata ----------------------------------------------------------------

bool TypeDescriber::isHiddenNativeMetadata(String* name)
{
    return name && (name->equalsLatin1("Version") || name->equalsLatin1("native") || name->equalsLatin1("API"));
}

// The reads move the pointer along, so their order is the format. The list is a count followed by
// metadata indexes; an entry is a name index, an item count, then the items' key indexes and after
// them their value indexes. A null position gives an empty list.
std::vector<TypeDescriber::MetadataEntry> TypeDescriber::metadataList(PoolObject* pool, const uint8_t* position)
{
    std::vector<MetadataEntry> entries;
    if (!position)
        return entries;
    // Index 0 and indexes beyond the string pool become the empty string, so a bad index does not
    // reach getString().
    auto stringAt = [&](uint32_t index) {
        return index > 0 && index < uint32_t(pool->stringCount()) ? pool->getString(int32_t(index)) : key(Key::Empty);
    };
    const uint32_t count = readAbcU32(position);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t index = readAbcU32(position);
        // The index has already been consumed, so skipping a bad one leaves the list in step for
        // the next.
        if (index >= uint32_t(pool->metadataCount()))
            continue;
        const uint8_t* entry = pool->metadataAt(int32_t(index));
        MetadataEntry described{stringAt(readAbcU32(entry)), {}};
        // In other pools entries of these names are kept. Leaving the rest of the entry unread
        // does no harm, since the next one is reached through its own pointer.
        if (pool->isNative() && isHiddenNativeMetadata(described.name))
            continue;
        const uint32_t items = readAbcU32(entry);
        // Two items are stored as key, key, value, value, so the keys are held back until the
        // matching values are read in the second loop.
        std::vector<uint32_t> keys(items);
        for (uint32_t& k : keys)
            k = readAbcU32(entry);
        for (uint32_t k : keys)
            described.values.emplace_back(stringAt(k), stringAt(readAbcU32(entry)));
        entries.push_back(std::move(described));
    }
    return entries;
}

std::vector<TypeDescriber::MetadataEntry> TypeDescriber::classMetadata(Traits* traits)
{
    return metadataList(traits->pool(), traits->getMetadata()->classPosition());
}

// ---- Bases and interfaces ----------------------------------------------------

std::vector<String*> TypeDescriber::baseNames(Traits* traits)
{
    std::vector<String*> names;
    // Starts at the base, so the type's own name is not in the list.
    for (Traits* base = traits->base(); base; base = base->base())
        names.push_back(typeName(base));
    return names;
}

std::vector<String*> TypeDescriber::interfaceNames(Traits* traits)
{
    std::vector<String*> names;
    // The list may be null and ends with a null element. It can hold supertypes that are not
    // interfaces, hence the filter.
    if (Traits* const* list = traits->secondarySupertypes()) {
        for (; *list; ++list) {
            if ((*list)->isInterface())
                names.push_back(typeName(*list));
        }
    }
    return names;
}

// ---- Members -----------------------------------------------------------------

void TypeDescriber::addOwnEntries(Traits* traits, int32_t apiVersion, std::vector<Entry>& entries)
{
    const MultinameHashtable& names = traits->getBindings()->names();
    // Index 0 both starts the walk and marks its end.
    for (int32_t i = names.next(0); i; i = names.next(i)) {
        const MultinameHashtable::Quad& quad = names.quadAt(i);
        // Tested before merging, so a too recent override does not hide an older definition: with
        // the base's member at version 0 and the override at 5, a request for version 3 still
        // describes the base's.
        if (quadApiVersion(quad) > apiVersion)
            continue;
        const Entry entry{quad.name, quad.ns, Binding(quad.value), traits};
        // Name and namespace are compared as pointers, so two distinct objects with equal text
        // would count as different members.
        auto same = std::find_if(entries.begin(), entries.end(),
                                 [&](const Entry& e) { return e.name == entry.name && e.ns == entry.ns; });
        // An override takes over the place of the entry it replaces, so the order is that of first
        // appearance while binding and holder are those of the last traits added.
        if (same != entries.end())
            *same = entry;
        else
            entries.push_back(entry);
    }
}

std::vector<TypeDescriber::Entry> TypeDescriber::mergedEntries(Traits* traits, uint32_t flags, int32_t apiVersion)
{
    std::vector<Traits*> chain;
    for (Traits* t = traits; t; t = t->base())
        chain.push_back(t);
    // The root stands last in the chain, so this removes it. A traits without a base is its own
    // root, and then its own entries are left out.
    if ((flags & kHideObject) && !chain.empty())
        chain.pop_back();
    std::vector<Entry> entries;
    // Root first, because addOwnEntries() lets the later entry win and the derived type must
    // prevail.
    for (auto t = chain.rbegin(); t != chain.rend(); ++t)
        addOwnEntries(*t, apiVersion, entries);
    // Interfaces are merged after the whole chain, under the same replacement rule.
    if (Traits* const* list = traits->secondarySupertypes()) {
        for (; *list; ++list) {
            if ((*list)->isInterface())
                addOwnEntries(*list, apiVersion, entries);
        }
    }
    return entries;
}

// Looks at the whole chain whatever the API version or kHideObject say, but not at interfaces.
std::vector<Namespace*> TypeDescriber::uriNamespacesOfChain(Traits* traits)
{
    std::vector<Namespace*> found;
    for (Traits* t = traits; t; t = t->base()) {
        const MultinameHashtable& names = t->getBindings()->names();
        for (int32_t i = names.next(0); i; i = names.next(i)) {
            Namespace* ns = names.quadAt(i).ns;
            if (hasUri(ns) && std::find(found.begin(), found.end(), ns) == found.end())
                found.push_back(ns);
        }
    }
    return found;
}

std::vector<TypeDescriber::Member> TypeDescriber::members(Traits* traits, uint32_t flags, int32_t apiVersion)
{
    std::vector<Member> described;
    if (!(flags & (kIncludeVariables | kIncludeAccessors | kIncludeMethods)))
        return described;
    // Despite the flag's name, entries in these namespaces are dropped whether they are variables,
    // accessors or methods.
    const std::vector<Namespace*> hidden =
        (flags & kHideNsUriMethods) ? uriNamespacesOfChain(traits) : std::vector<Namespace*>();
    for (const Entry& entry : mergedEntries(traits, flags, apiVersion)) {
        if (!isDescribedKind(entry.ns) || std::find(hidden.begin(), hidden.end(), entry.ns) != hidden.end())
            continue;
        // Section and access are placeholders that describe() overwrites; for methods the access
        // stays Empty.
        Member member{Key::Empty, entry.name, hasUri(entry.ns) ? entry.ns->uri() : nullptr, Key::Empty,
                      nullptr, nullptr, {}, {}};
        if (!describe(entry, flags, member))
            continue;
        if (flags & kIncludeMetadata)
            appendMetadata(entry, member);
        described.push_back(std::move(member));
    }
    return described;
}

bool TypeDescriber::describe(const Entry& entry, uint32_t flags, Member& member)
{
    // The binding's ids were read from the holder's table, so they are looked up in the holder's
    // bindings and not in those of the type being described.
    TraitsBindings* tb = entry.holder->getBindings();
    if (isAccessorBinding(entry.binding)) {
        if (!(flags & kIncludeAccessors))
            return false;
        describeAccessor(entry, tb, member);
    } else if (isMethodBinding(entry.binding)) {
        if (!(flags & kIncludeMethods))
            return false;
        describeMethod(entry, tb, member);
    } else if (isSlotBinding(entry.binding)) {
        if (!(flags & kIncludeVariables))
            return false;
        describeVariable(entry, tb, member);
    } else {
        return false;
    }
    return true;
}

void TypeDescriber::describeAccessor(const Entry& entry, TraitsBindings* tb, Member& member)
{
    const bool getter = hasGetter(entry.binding);
    const bool setter = hasSetter(entry.binding);
    member.section = Key::Accessors;
    member.access = getter && setter ? Key::Readwrite : (getter ? Key::Readonly : Key::Writeonly);
    // The getter speaks for the accessor when there is one; the setter is used just for write-only
    // accessors.
    MethodInfo* method = tb->method(getter ? getterIdOf(entry.binding) : setterIdOf(entry.binding));
    member.declaredBy = typeName(method->declaringTraits());
    MethodSignature* signature = method->getMethodSignature();
    // Parameters are numbered from 1, so a setter's value is parameter 1. A setter without
    // parameters gives null, which typeName() turns into "*".
    member.type = typeName(getter ? signature->returnType()
                                  : (signature->paramCount() >= 1 ? signature->paramType(1) : nullptr));
}

void TypeDescriber::describeMethod(const Entry& entry, TraitsBindings* tb, Member& member)
{
    MethodInfo* method = tb->method(methodIdOf(entry.binding));
    member.section = Key::Methods;
    member.declaredBy = typeName(method->declaringTraits());
    member.type = typeName(method->getMethodSignature()->returnType());
    member.parameters = parameters(method);
}

void TypeDescriber::describeVariable(const Entry& entry, TraitsBindings* tb, Member& member)
{
    member.section = Key::Variables;
    // Slots of a kind other than VarSlot are reported as readonly. declaredBy stays null, and
    // memberObject() then leaves it out.
    member.access = bindingKind(entry.binding) == BindingKind::VarSlot ? Key::Readwrite : Key::Readonly;
    member.type = typeName(tb->slotType(slotIndexOf(entry.binding)));
}

std::vector<TypeDescriber::Parameter> TypeDescriber::parameters(MethodInfo* method)
{
    MethodSignature* signature = method->getMethodSignature();
    std::vector<Parameter> described;
    // With 1 required parameter out of 3, the first optional one is 2, so parameters 2 and 3 are
    // marked optional.
    const int32_t firstOptional = signature->requiredParamCount() + 1;
    for (int32_t i = 1; i <= signature->paramCount(); ++i)
        described.push_back({typeName(signature->paramType(i)), i >= firstOptional});
    return described;
}

std::vector<TypeDescriber::Parameter> TypeDescriber::constructorParameters(Traits* traits)
{
    MethodInfo* init = traits->init();
    if (!init)
        return {};
    // parameters() reads the signature without resolving it, so this has to come first.
    init->resolveSignature(m_toplevel);
    return parameters(init);
}

void TypeDescriber::appendMetadata(const Entry& entry, Member& member)
{
    TraitsMetadata* metadata = entry.holder->getMetadata();
    // Slots and methods are looked up in separate metadata tables, so the kind must be settled
    // before an index is used.
    if (isSlotBinding(entry.binding)) {
        appendMetadataAt(metadata, true, slotIndexOf(entry.binding), member);
        return;
    }
    if (isMethodBinding(entry.binding) || hasGetter(entry.binding))
        appendMetadataAt(metadata, false, methodIdOf(entry.binding), member);
    // Not an alternative to the lines above: an accessor with both halves gets the getter's
    // entries followed by the setter's in one list.
    if (hasSetter(entry.binding))
        appendMetadataAt(metadata, false, setterIdOf(entry.binding), member);
}

void TypeDescriber::appendMetadataAt(TraitsMetadata* metadata, bool slot, uint32_t index, Member& member)
{
    const TraitsMetadata::Position at = slot ? metadata->slotMetadata(index) : metadata->methodMetadata(index);
    if (!at.position)
        return;
    // The list's indexes are resolved in the pool delivered with the position, not in one taken
    // from the member.
    for (MetadataEntry& entry : metadataList(at.pool, at.position))
        member.metadata.push_back(std::move(entry));
}

} // namespace razuvez
