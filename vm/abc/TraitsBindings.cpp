#include "vm/abc/TraitsBindings.h"

#include "vm/abc/Traits.h"
#include "vm/core/Multiname.h"
#include "vm/core/MultinameHashtable.h"
#include "vm/core/Namespace.h"
#include "vm/gc/GC.h"

namespace razuvez {

TraitsBindings::TraitsBindings(Traits* owner, TraitsBindings* base, MultinameHashtable* names, uint32_t slotCount,
                               uint32_t methodCount, bool withLayout)
    : m_owner(owner), m_base(base), m_names(names), m_slotCount(slotCount), m_methodCount(methodCount),
      m_withLayout(withLayout ? 1 : 0)
{
}

TraitsBindings* TraitsBindings::create(TVgc::GC* gc, Traits* owner, TraitsBindings* base, MultinameHashtable* names,
                                       uint32_t slotCount, uint32_t methodCount, bool withLayout)
{
    const size_t arrays = withLayout ? size_t(slotCount) * sizeof(SlotInfo) + size_t(methodCount) * sizeof(MethodInfo*)
                                     : 0;
    void* memory = gc->allocateExtra(sizeof(TraitsBindings), arrays,
                                     TVgc::GC::Zero | TVgc::GC::ContainsPointers | TVgc::GC::ExactTrace);
    return new (memory) TraitsBindings(owner, base, names, slotCount, methodCount, withLayout);
}

bool TraitsBindings::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_owner);
    gc->markReference(m_base);
    gc->markReference(m_names);
    if (!hasLayout())
        return false;
    for (uint32_t i = 0; i < m_slotCount; ++i)
        gc->markReference(slots()[i].type);
    for (uint32_t i = 0; i < m_methodCount; ++i)
        gc->markReference(methods()[i]);
    return false;
}

Binding TraitsBindings::findBinding(String* name, Namespace* ns) const
{
    for (const TraitsBindings* tb = this; tb; tb = tb->m_base) {
        const Binding b = tb->m_names->get(name, ns);
        if (b != kBindingNone)
            return b;
    }
    return kBindingNone;
}

Binding TraitsBindings::findBinding(String* name, NamespaceSet* set) const
{
    for (const TraitsBindings* tb = this; tb; tb = tb->m_base) {
        const Binding b = tb->m_names->getMultiQuad(name, set).value;
        if (b != kBindingNone)
            return b;
    }
    return kBindingNone;
}

Binding TraitsBindings::findBinding(const Multiname& name) const
{
    if (name.hasNamespaceSet())
        return findBinding(name.name(), name.namespaceSet());
    return findBinding(name.name(), name.singleNamespace());
}

Binding TraitsBindings::findBindingAndDeclarer(const Multiname& name, Traits*& declarer) const
{
    for (const TraitsBindings* tb = this; tb; tb = tb->m_base) {
        Namespace* foundNs = nullptr;
        const Binding b = tb->m_names->getMulti(name, foundNs);
        if (b == kBindingNone)
            continue;
        declarer = tb->m_owner;
        if (b == kBindingAmbiguous)
            return b;
        // A protected member that the bases bind alike is declared by the
        // first of them.
        for (const TraitsBindings* outer = tb; foundNs && foundNs == declarer->protectedNamespace();) {
            const TraitsBindings* baseTb = outer->m_base;
            if (!baseTb)
                break;
            Namespace* baseProtected = baseTb->m_owner->protectedNamespace();
            if (!baseProtected || baseTb->m_names->get(name.name(), baseProtected) != b)
                break;
            declarer = baseTb->m_owner;
            foundNs = baseProtected;
            outer = baseTb;
        }
        return b;
    }
    declarer = nullptr;
    return kBindingNone;
}

} // namespace razuvez
