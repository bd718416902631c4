#pragma once

// Game pad actions read from a text file, for runs without a controller:
// one action a line, "<ms> attach <name>" (a pad of SDL's virtual driver
// with the standard buttons, named so), "<ms> down <button>" and
// "<ms> up <button>" (SDL's button names: a, b, x, y, back, guide, start,
// leftshoulder, rightshoulder, dpup, dpdown, dpleft, dpright and the
// sticks') or "<ms> detach". One pad is attached at a time. The time is on
// the main loop's clock from the start of the run. Blank lines and lines
// starting with # are skipped.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/sdl/SdlSubsystems.h"

struct _SDL_Joystick;

namespace host {

class PadScript {
public:
    enum class Kind { kAttach, kDown, kUp, kDetach };
    struct Entry {
        uint64_t timeMs = 0;
        Kind kind = Kind::kAttach;
        // The pad's name for attach.
        std::string name;
        // SDL's button for down and up.
        int32_t button = 0;
    };

    // Null, with the line and the reason in error, when a line is not an
    // action, a button has no such name, the times go back, a pad is
    // attached while one is, or a button or detach comes with none.
    static std::unique_ptr<PadScript> parse(const std::string& text, std::string* error);
    static std::unique_ptr<PadScript> load(const std::string& path, std::string* error);

    ~PadScript();

    // Every action due at nowMs that has not run yet, in file order; false,
    // with SDL's reason in error, when a pad could not be attached.
    bool deliverDue(uint64_t nowMs, std::string* error);
    bool finished() const { return m_next == m_entries.size(); }
    // The time of the next action; only while not finished.
    uint64_t nextTimeMs() const { return m_entries[m_next].timeMs; }
    size_t nextIndex() const { return m_next; }
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    bool attach(const std::string& name, std::string* error);
    void detach();

    std::vector<Entry> m_entries;
    size_t m_next = 0;
    std::unique_ptr<SdlUse> m_use;
    _SDL_Joystick* m_pad = nullptr;
};

} // namespace host
