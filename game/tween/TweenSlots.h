#pragma once

// The tween library's own fields, read and written as the declared slots
// they are (the classes are sealed): numbers and flags in place, references
// through the collector's barriers. Slot indices follow the declarations in
// game/library/000-Tween.decl, a subclass's after its base's; the offsets
// come from the object's traits, so a subclass of another block keeps them.

#include <bit>
#include <cstdint>

#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/core/Atom.h"
#include "vm/core/VmObject.h"

namespace vyr::game::tween {

// TweenCore's instance slots.
enum CoreSlot : uint32_t {
    kVars,
    kActive,
    kGc,
    kInitted,
    kTimeline,
    kCachedStartTime,
    kCachedTime,
    kCachedTotalTime,
    kCachedDuration,
    kCachedTotalDuration,
    kCachedTimeScale,
    kCachedPauseTime,
    kCachedReversed,
    kCachedPaused,
    kCachedOrphan,
    kCacheIsDirty,
    kNextNode,
    kPrevNode,
    kData,
    kDelay,
    kHasUpdate,
    kRawPrevTime,
    kCoreSlotCount,
};

// SimpleTimeline's, after TweenCore's.
enum TimelineSlot : uint32_t { kAutoRemoveChildren = kCoreSlotCount, kFirstChild, kLastChild };

// BasicTween's, after TweenCore's.
enum TweenSlot : uint32_t {
    kTarget = kCoreSlotCount,
    kPropTweenLookup,
    kRatio,
    kCachedPT1,
    kEase,
    kOverwrite,
    kOverwrittenProps,
    kHasPlugins,
    kNotifyPluginsOfEnabled,
};

// PropTween's.
enum RecordSlot : uint32_t {
    kRecordTarget,
    kRecordProperty,
    kRecordStart,
    kRecordChange,
    kRecordName,
    kRecordPriority,
    kRecordIsPlugin,
    kRecordNextNode,
    kRecordPrevNode,
};

// BasicTween's class slots.
enum TweenClassSlot : uint32_t {
    kVersion,
    kPlugins,
    kFastEaseLookup,
    kOnPluginEvent,
    kKillDelayedCallsTo,
    kDefaultEase,
    kOverwriteManager,
    kRootFrame,
    kRootTimeline,
    kRootFramesTimeline,
    kMasterList,
    kShape,
    kReservedProps,
};

// A view of one object's declared slots.
class Slots {
public:
    explicit Slots(razuvez::VmObject* object) : m_object(object) {}

    razuvez::VmObject* object() const { return m_object; }

    double number(uint32_t slot) const { return *reinterpret_cast<const double*>(field(slot)); }
    void setNumber(uint32_t slot, double value) { *reinterpret_cast<double*>(field(slot)) = value; }
    bool flag(uint32_t slot) const { return *reinterpret_cast<const uint32_t*>(field(slot)) != 0; }
    void setFlag(uint32_t slot, bool value) { *reinterpret_cast<uint32_t*>(field(slot)) = value ? 1 : 0; }
    int32_t integer(uint32_t slot) const { return *reinterpret_cast<const int32_t*>(field(slot)); }
    void setInteger(uint32_t slot, int32_t value) { *reinterpret_cast<int32_t*>(field(slot)) = value; }
    // An object slot's object, or the object an atom slot holds; null otherwise.
    razuvez::VmObject* object(uint32_t slot) const { return m_object->slotObject(slot); }
    razuvez::Atom atom(uint32_t slot) const { return m_object->readSlot(slot); }
    void setObject(uint32_t slot, razuvez::VmObject* value)
    {
        m_object->writeSlot(slot, value ? value->toAtom() : razuvez::nullObjectAtom);
    }
    void setAtom(uint32_t slot, razuvez::Atom value) { m_object->writeSlot(slot, value); }

private:
    char* field(uint32_t slot) const
    {
        return reinterpret_cast<char*>(m_object) + m_object->traits()->getBindings()->slotOffset(slot);
    }

    razuvez::VmObject* m_object;
};

} // namespace vyr::game::tween
