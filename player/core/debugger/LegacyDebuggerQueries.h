#pragma once

// Serves the debugger's requests about the older engine's objects: the
// focus object whose 22 display properties the debugger mirrors (set by
// message 14, changed by 12, reported by 1 whenever a value differs from
// the last one sent), and reads of an object or clip the announcer
// registered (25 and 34 naming one as the parent). Ids are looked up in
// the announcer's table only; one it does not hold names nothing.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "player/core/debugger/DebuggerRequestHandler.h"
#include "player/core/player/PlayerNames.h"
#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class CorePlayer;
class DataRecorder;
class LegacyDebuggerAnnouncer;
class ScriptObject;
class ScriptThread;

class LegacyDebuggerQueries final : public DebuggerRequestHandler {
public:
    // Added to a member's own flags when a getter or a setter backs it.
    static constexpr uint32_t kGetterMember = 0x80000;
    static constexpr uint32_t kSetterMember = 0x100000;

    LegacyDebuggerQueries(CorePlayer& player, const LegacyDebuggerAnnouncer& objects);

    // The focus messages always, a read whose parent is a registered object.
    bool takesRequest(uint32_t type, const std::vector<uint8_t>& payload) const override;
    void handleRequest(PlayerDebugger& session, uint32_t type, const std::vector<uint8_t>& payload) override;
    // Each poll: the focus properties that changed.
    void poll(PlayerDebugger& session) override { reportFocus(session); }

    // The older engine's value of a (type, text) pair the debugger sends.
    ScriptAtom valueFromText(const std::string& type, const std::string& text) const;

private:
    static constexpr int32_t kFocusPropertyCount = PlayerNames::kPropertyNameCount;

    void reportFocus(PlayerDebugger& session);
    void setFocus(PlayerDebugger& session, uint64_t id);
    void setFocusProperty(PlayerDebugger& session, int32_t index, const std::string& type, const std::string& text);
    ScriptThread* focusClip() const;
    void serveGetVariable(PlayerDebugger& session, uint32_t type, const std::vector<uint8_t>& payload);
    void appendMembers(DataRecorder& out, ScriptObject* object, bool invokeGetters);
    void appendClip(DataRecorder& out, ScriptObject* object, ScriptThread& clip);
    void appendRecord(DataRecorder& out, uint64_t parent, const std::string& name, ScriptAtom value, uint32_t flags);
    // A property's value as message 1 carries it; none for undefined.
    std::optional<std::string> valueText(ScriptAtom value) const;

    CorePlayer& m_player;
    const LegacyDebuggerAnnouncer& m_objects;
    uint64_t m_focus = 0;
    // The values last reported, none while undefined.
    std::array<std::optional<std::string>, kFocusPropertyCount> m_lastValues;
};

} // namespace coreplayer
