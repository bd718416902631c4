#pragma once

// Builds the TraitsBindings of one Traits from its ABC traits list: the
// member pass that binds names to slots, methods and accessors and checks
// every override, then, with layout, the slot offsets and the method array,
// and last the names that implement interface members.

#include <cstdint>

#include "vm/abc/Binding.h"
#include "vm/core/Multiname.h"

namespace razuvez {

class MultinameHashtable;
class Namespace;
class PoolObject;
class String;
class Toplevel;
class Traits;
class TraitsBindings;
class VmCore;
struct SlotInfo;
struct TraitEntry;

class TraitsBuilder {
public:
    // A trait's name and the namespace it is bound under: the first of its
    // namespaces, made at the smallest API version of them all.
    struct TraitName {
        Multiname multiname;
        String* name;
        Namespace* ns;
    };
    static void readTraitName(Traits* traits, uint32_t nameIndex, Toplevel* toplevel, TraitName& out);

    TraitsBuilder(Traits* traits, Toplevel* toplevel, bool withLayout);
    TraitsBuilder(const TraitsBuilder&) = delete;
    TraitsBuilder& operator=(const TraitsBuilder&) = delete;

    TraitsBindings* build();

private:
    struct SlotCounts {
        uint32_t fourByte = 0;
        uint32_t pointer = 0;
        uint32_t number = 0;
        uint32_t total() const { return fourByte + pointer + number; }
    };

    TraitsBindings* buildCatchBindings();
    void enterProtectedBaseNames();
    void bindTraits();
    void bindSlot(const TraitEntry& entry, const TraitName& name, uint32_t traitCount, bool honourSlotIds);
    void bindAccessor(const TraitEntry& entry, const TraitName& name);
    void bindMethod(const TraitEntry& entry, const TraitName& name);
    Binding checkOverride(const TraitEntry& entry, const TraitName& name);
    bool slotIdsHonoured() const;

    void layoutSlots(TraitsBindings* tb);
    SlotCounts typeSlots(SlotInfo* slots);
    void warnUndefinedSlot(uint32_t index);
    uint32_t slotAreaStart() const;
    Traits* slotType(const TraitEntry& entry);
    void fillMethods(TraitsBindings* tb);
    void bindInterfaceMethods(TraitsBindings* tb);

    void warn(const char* text, const TraitName* name);
    [[noreturn]] void fail(int32_t id, String* arg1 = nullptr, String* arg2 = nullptr);
    [[noreturn]] void failIllegalOverride(const TraitName& name);
    String* nameText(const TraitName& name);

    Traits* const m_traits;
    Toplevel* const m_toplevel;
    const bool m_withLayout;
    VmCore* const m_core;
    PoolObject* const m_pool;
    TraitsBindings* m_baseBindings = nullptr;
    MultinameHashtable* m_names = nullptr;
    uint32_t m_baseSlotCount = 0;
    uint32_t m_baseMethodCount = 0;
    uint32_t m_slotCount = 0;
    uint32_t m_methodCount = 0;
};

} // namespace razuvez
