#pragma once

// Tells a connected debugger of the older engine's objects and variables as
// they come and go (messages 3, 4, 10 or 28, 11), of the global object of a
// security domain (13, id -2, "_global"), and hands the engine's warnings
// and trace lines to the session. Nothing goes while the debugger squelches
// announcements, but the "$version" variable; a variable that is not
// enumerated goes only while the session's "enumerate_override" is on.
// Installed on the player's older-engine state while it plays a movie of
// the older engine under a debugger.

#include <cstdint>

#include "player/core/legacy/LegacyPlayerState.h"

namespace coreplayer {

class CorePlayer;
class DataRecorder;
class PlayerDebugger;

class LegacyDebuggerAnnouncer final : public LegacyDebuggerHook {
public:
    // The id the global object is announced by.
    static constexpr uint64_t kGlobalId = uint64_t(-2);

    LegacyDebuggerAnnouncer(CorePlayer& player, PlayerDebugger& session);

    void objectCreated(ScriptObject* object) override;
    void objectRemoved(const void* debugId) override;
    void variableSet(const void* debugId, ScriptAtom name, ScriptAtom value, uint32_t flags) override;
    void variableDeleted(const void* debugId, ScriptAtom name) override;
    void warning(int32_t type) override;
    void trace(const char* text) override;
    void globalCreated(ScriptObject* global) override;

private:
    bool announcing() const;
    void sendId(uint32_t type, const void* debugId);

    CorePlayer& m_player;
    PlayerDebugger& m_session;
};

} // namespace coreplayer
