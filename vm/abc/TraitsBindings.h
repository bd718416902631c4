#pragma once

// The member table of one Traits: name and namespace to binding, and, once
// laid out, the type and place of every slot and the method of every dispatch
// id. Counts include the base's; the base's arrays are copied in first. Held
// only weakly by its Traits and kept alive by the core's bounded cache, so it
// may be collected and rebuilt identically at any time.

#include <cstdint>

#include "vm/abc/Binding.h"
#include "vm/core/BoundedCache.h"

namespace razuvez {

class MethodInfo;
class Multiname;
class MultinameHashtable;
class Namespace;
class NamespaceSet;
class String;
class Traits;

// How a slot stores its value (low 4 bits of its layout word).
enum class SlotStorageType : uint8_t {
    Atom = 0,  // "*", Object, void
    String = 1,
    Namespace = 2,
    Object = 3,  // every other pointer type
    Int = 4,
    Uint = 5,
    Boolean = 6,
    Number = 7,
};

// Storage 0 to 3 holds a pointer or atom; 4 to 7 an unboxed value.
constexpr bool holdsPointer(SlotStorageType t) { return uint8_t(t) < 4; }

// A slot's layout word: the storage type plus the byte offset shifted left by
// 2 (offsets are multiples of 4).
constexpr uint32_t makeSlotLayout(SlotStorageType type, uint32_t offset) { return uint32_t(type) | (offset << 2); }
constexpr SlotStorageType slotLayoutStorage(uint32_t layout) { return SlotStorageType(layout & 0xF); }
constexpr uint32_t slotLayoutOffset(uint32_t layout) { return (layout >> 4) << 2; }

struct SlotInfo {
    Traits* type;  // null for "*"
    uint32_t layout;

    SlotStorageType storage() const { return slotLayoutStorage(layout); }
    uint32_t offset() const { return slotLayoutOffset(layout); }
};

class TraitsBindings : public BoundedCacheItem {
public:
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    Traits* owner() const { return m_owner; }
    TraitsBindings* base() const { return m_base; }

    uint32_t slotCount() const { return m_slotCount; }
    uint32_t methodCount() const { return m_methodCount; }
    // Bytes of the slot area, the base's included; a multiple of 8.
    uint32_t slotAreaSize() const { return m_slotAreaSize; }
    bool hasLayout() const { return m_withLayout != 0; }

    // Slot and method arrays: only when built with layout.
    const SlotInfo& slot(uint32_t index) const { return slots()[index]; }
    Traits* slotType(uint32_t index) const { return slots()[index].type; }
    uint32_t slotOffset(uint32_t index) const { return slots()[index].offset(); }
    SlotStorageType slotStorage(uint32_t index) const { return slots()[index].storage(); }
    MethodInfo* method(uint32_t dispatchId) const { return methods()[dispatchId]; }

    // ---- Lookups over the chain: own table first, then each base's ------------

    Binding findBinding(String* name, Namespace* ns) const;
    // A namespace set may answer kBindingAmbiguous.
    Binding findBinding(String* name, NamespaceSet* set) const;
    Binding findBinding(const Multiname& name) const;
    // As findBinding; a name found in the owner's protected namespace moves
    // its declarer to each base that binds the same name in its own protected
    // namespace to the same binding.
    Binding findBindingAndDeclarer(const Multiname& name, Traits*& declarer) const;

    // The own names only (enumerate with next and quadAt).
    const MultinameHashtable& names() const { return *m_names; }

private:
    friend class TraitsBuilder;

    TraitsBindings(Traits* owner, TraitsBindings* base, MultinameHashtable* names, uint32_t slotCount,
                   uint32_t methodCount, bool withLayout);
    static TraitsBindings* create(TVgc::GC* gc, Traits* owner, TraitsBindings* base, MultinameHashtable* names,
                                  uint32_t slotCount, uint32_t methodCount, bool withLayout);

    SlotInfo* slots() const { return reinterpret_cast<SlotInfo*>(const_cast<TraitsBindings*>(this) + 1); }
    MethodInfo** methods() const { return reinterpret_cast<MethodInfo**>(slots() + m_slotCount); }

    Traits* const m_owner;
    TraitsBindings* const m_base;
    MultinameHashtable* m_names;
    const uint32_t m_slotCount;
    const uint32_t m_methodCount;
    uint32_t m_slotAreaSize = 0;
    const uint32_t m_withLayout;
};

} // namespace razuvez
