/*
 * Builds, copies and compares the records of static scope types, each a single block with its
 * entries stored inline. Entries run from outermost to innermost, with an optional hidden one
 * after the visible ones. Nothing here alters a record's entries once it is built, which lets
 * copyFor hand out the same object for the same Traits.
 */
#include "vm/exec/ScopeTypes.h"

#include <cstring>
#include <new>

#include "vm/gc/GCHeap.h"

namespace razuvez {

ScopeTypes::ScopeTypes(Traits* traits, int32_t visibleCount, int32_t totalCount)
    : m_visibleCount(visibleCount), m_totalCount(totalCount), m_traits(traits)
{
}

ScopeTypes* ScopeTypes::allocate(TVgc::GC* gc, Traits* traits, int32_t visibleCount, int32_t totalCount)
{
    const size_t extra = totalCount > 1 ? size_t(totalCount - 1) * sizeof(uintptr_t) : 0;
    void* memory = gc->allocateExtra(sizeof(ScopeTypes), extra,
                                     TVgc::GC::Zero | TVgc::GC::Finalize | TVgc::GC::ContainsPointers |
                                         TVgc::GC::ExactTrace);
    return new (memory) ScopeTypes(traits, visibleCount, totalCount);
}

ScopeTypes* ScopeTypes::create(TVgc::GC* gc, Traits* traits, const ScopeTypes* outer, const uintptr_t* stackEntries,
                               int32_t stackCount, Traits* appended, Traits* extra)
{
    const int32_t outerCount = outer ? outer->m_visibleCount : 0;
    // The sum is made in 64 bits so that it cannot wrap before the limit below is tested. With
    // 8-byte entries that limit is 268435455.
    const int64_t visible = int64_t(outerCount) + stackCount + (appended ? 1 : 0);
    const int64_t total = visible + (extra ? 1 : 0);
    if (total > INT32_MAX / int32_t(sizeof(uintptr_t)))
        TVgc::GCHeap::failTooLarge();
    ScopeTypes* types = allocate(gc, traits, int32_t(visible), int32_t(total));
    uintptr_t* out = types->m_entries;
    // Only the outer record's visible entries are taken over, so its hidden entry never reaches an
    // inner scope.
    for (int32_t i = 0; i < outerCount; ++i)
        *out++ = outer->m_entries[i];
    for (int32_t i = 0; i < stackCount; ++i)
        *out++ = stackEntries[i];
    if (appended)
        *out++ = reinterpret_cast<uintptr_t>(appended);
    if (extra)
        *out = reinterpret_cast<uintptr_t>(extra);
    return types;
}

ScopeTypes* ScopeTypes::copyFor(TVgc::GC* gc, Traits* traits)
{
    if (m_traits == traits)
        return this;
    ScopeTypes* copy = allocate(gc, traits, m_visibleCount, m_totalCount);
    std::memcpy(copy->m_entries, m_entries, size_t(m_totalCount) * sizeof(uintptr_t));
    return copy;
}

// The owning Traits are not compared, only the counts and the raw entries. The `with` bits are
// part of those entries, so two scopes differing only in one are unequal. Two null records are
// equal.
bool ScopeTypes::equals(const ScopeTypes* a, const ScopeTypes* b)
{
    if (a == b)
        return true;
    if (!a || !b || a->m_visibleCount != b->m_visibleCount || a->m_totalCount != b->m_totalCount)
        return false;
    return std::memcmp(a->m_entries, b->m_entries, size_t(a->m_totalCount) * sizeof(uintptr_t)) == 0;
}

bool ScopeTypes::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_traits);
    // The hidden entry is marked as well, and entryTraits strips the `with` bit so that the
    // collector gets a plain pointer.
    for (int32_t i = 0; i < m_totalCount; ++i)
        gc->markReference(entryTraits(i));
    return false;
}

} // namespace razuvez
