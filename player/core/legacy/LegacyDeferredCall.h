#pragma once

// An older-engine call that arrived while the debugger held the player: it
// keeps its this object, function, name and arguments, counted and where
// the collector sees them, and is made when the debugger lets the player
// go. Its answer has no reader any more (the caller got undefined), so the
// value the call leaves is dropped.

#include <cstdint>
#include <vector>

#include "player/core/player/DeferredAction.h"
#include "player/core/player/ScriptAtom.h"
#include "vm/gc/GCRoot.h"

namespace coreplayer {

class CorePlayer;
class ScriptObject;

class LegacyDeferredCall final : public DeferredAction, public TVgc::GCRoot {
public:
    // The most calls the player keeps; more are dropped.
    static constexpr int32_t kMaxDeferredActions = 2048;

    // Pops count arguments from the player's value stack.
    LegacyDeferredCall(CorePlayer& player, ScriptObject* thisObject, ScriptAtom name, int32_t count, bool construct,
                       ScriptObject* function);
    ~LegacyDeferredCall() override;
    LegacyDeferredCall(const LegacyDeferredCall&) = delete;
    LegacyDeferredCall& operator=(const LegacyDeferredCall&) = delete;

    void run() override;

private:
    enum Slot : size_t { kThis = 0, kFunction = 1, kName = 2, kFirstArgument = 3 };

    CorePlayer& m_player;
    // The slots above, then the arguments, first argument first.
    std::vector<ScriptAtom> m_values;
    bool m_construct;
};

} // namespace coreplayer
