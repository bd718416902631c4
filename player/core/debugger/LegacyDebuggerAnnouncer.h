#pragma once

// Tells a connected debugger of the older engine's objects and variables as
// they come and go (messages 3, 4, 10 or 28, 11), of each clip's object
// with its target path (13) and of the global object of a security domain
// (13, id -2, "_global"), and hands the engine's warnings
// and trace lines to the session. Nothing goes while the debugger squelches
// announcements, but the "$version" variable; a variable that is not
// enumerated goes only while the session's "enumerate_override" is on.
// Installed on the player's older-engine state while it plays a movie of
// the older engine under a debugger. It also keeps the table of the live
// objects it was told of, the only ids the debugger's requests may name.

#include <cstdint>
#include <string>
#include <unordered_map>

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
    ~LegacyDebuggerAnnouncer() override;
    LegacyDebuggerAnnouncer(const LegacyDebuggerAnnouncer&) = delete;
    LegacyDebuggerAnnouncer& operator=(const LegacyDebuggerAnnouncer&) = delete;

    // Installs it as the player's hook.
    void hook();
    // Takes it off the player (when it is the hook there) and lets go of
    // the objects it was told of: they no longer tell it when they go.
    void unhook();

    // The live object announced by this id; null for any other id.
    ScriptObject* find(uint64_t id) const;
    static uint64_t idOf(const void* debugId) { return uint64_t(reinterpret_cast<uintptr_t>(debugId)); }
    // The type code a variable record gives the value.
    static uint16_t typeOf(ScriptAtom value);

    void objectCreated(ScriptObject* object) override;
    void objectRemoved(const void* debugId) override;
    void variableSet(const void* debugId, ScriptAtom name, ScriptAtom value, uint32_t flags) override;
    void variableDeleted(const void* debugId, ScriptAtom name) override;
    void warning(int32_t type) override;
    void trace(const char* text) override;
    void globalCreated(ScriptObject* global) override;
    // A clip's object goes with its target path in dot syntax (13).
    void clipCreated(ScriptObject* clipObject) override;

private:
    bool announcing() const;
    void sendId(uint32_t type, const void* debugId);
    void sendPath(uint64_t id, const std::string& path);

    CorePlayer& m_player;
    PlayerDebugger& m_session;
    std::unordered_map<uint64_t, ScriptObject*> m_objects;
};

} // namespace coreplayer
