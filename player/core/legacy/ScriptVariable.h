#pragma once

// One variable of an older-engine object: its counted value, the two ids a
// debugger gives it, and its name word, an interned name with the two low
// attribute bits in bits 0 and 1. Bit 2 makes the word point to an
// extended record that holds the name, all sixteen attribute bits and the
// shared-object synchronisation flags. A record without a name is a hole.

#include <cstdint>

#include "player/core/player/ScriptAtom.h"
#include "vm/gc/GCFinalizedObject.h"

namespace coreplayer {

class ScriptObject;
class StringRep16;

// Made on first need; a collector object of its own.
class ScriptVariableExtension : public TVgc::GCFinalizedObject {
public:
    StringRep16* name = nullptr;
    uint8_t syncFlags = 0;
    uint16_t flags = 0;
};

struct ScriptVariable {
    enum Flags : uint32_t {
        kDontEnum = 0x0001,
        kDontDelete = 0x0002,
        kReadOnly = 0x0004,
        kLocal = 0x0020,
        kVisibleFrom6 = 0x0080,
        kClearedOnStore = 0x0100,
        kVisibleFrom7 = 0x0400,
        kHasAccessor = 0x0800,
        kVisibleFrom8 = 0x1000,
        kVisibleFrom9 = 0x2000,
        kVisibleFrom10 = 0x4000,
    };
    // Set flags of callers that are never stored.
    enum SetFlags : uint32_t {
        kForce = 0x0040,
        kNoInheritedAccessor = 0x0200,
    };
    enum SyncFlags : uint8_t {
        kChanged = 1,
        kPending = 2,
    };
    static constexpr uintptr_t kLowFlagMask = 3;
    static constexpr uintptr_t kExtended = 4;

    StringRep16* name() const
    {
        if (ScriptVariableExtension* extended = extension())
            return extended->name;
        return reinterpret_cast<StringRep16*>(nameWord & ~uintptr_t(7));
    }
    bool isHole() const { return !name(); }
    ScriptAtom nameAtom() const;
    uint32_t flags() const;
    // Bits above the two low ones extend the record first.
    void setFlags(ScriptObject& owner, uint32_t bits);
    void clearFlags(uint32_t bits);
    // Drops the attribute bits; the name goes in with the barrier.
    void setName(ScriptObject& owner, StringRep16* name);
    // Releases the value and the extension; the record becomes a hole.
    void clear();

    uint8_t syncFlags() const;
    void setSyncFlags(ScriptObject& owner, uint8_t flags);
    bool isChanged() const { return syncFlags() & kChanged; }
    bool isPending() const { return syncFlags() & kPending; }
    void markChanged(ScriptObject& owner) { setSyncFlags(owner, syncFlags() | kChanged); }

    ScriptAtom value;
    uint16_t debugIds[2];
    uintptr_t nameWord;

private:
    ScriptVariableExtension* extension() const
    {
        return nameWord & kExtended ? reinterpret_cast<ScriptVariableExtension*>(nameWord & ~uintptr_t(7)) : nullptr;
    }
    ScriptVariableExtension* ensureExtension(ScriptObject& owner);
};

static_assert(sizeof(ScriptVariable) == 24);

} // namespace coreplayer
