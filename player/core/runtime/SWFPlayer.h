#pragma once

// The process-wide holder of the platform globals and the player, made by
// the runtime's start and deleted by its destruction.

#include <string>

namespace coreplayer {

class CorePlayer;
class PlatformGlobals;

class SWFPlayer {
public:
    // Made on first use: the shell's globals, then its player, whose first
    // hold of the globals reads the settings files of the bundle folder
    // (with "mm.cfg" in debugger mode) before its collector is made from
    // their collector switches. The collector is the caller's to delete,
    // after the holder.
    static SWFPlayer* instance(bool debuggerMode, const std::string& bundleFolder = std::string());
    // Deletes the player and the globals.
    ~SWFPlayer();
    SWFPlayer(const SWFPlayer&) = delete;
    SWFPlayer& operator=(const SWFPlayer&) = delete;

    CorePlayer* player() const { return m_player; }
    PlatformGlobals* globals() const { return m_globals; }

private:
    SWFPlayer();

    PlatformGlobals* m_globals;
    CorePlayer* m_player = nullptr;
};

} // namespace coreplayer
