#pragma once

// Touches and keys read from a text file, for runs without a touch device:
// one event a line, "<ms> began|moved|ended|cancelled <id> <x> <y> [taps]"
// (time on the main loop's clock, touch id of the file's choosing, view
// points) or "<ms> key down|up|press <key>" (a key name such as Escape,
// Enter, Tab, Left, Shift, or one character; "press Space" types a space).
// Blank lines and lines starting with # are skipped. Touch lines of one time
// and phase reach the stage view as one call.

#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "host/uikit/UITouch.h"
#include "host/uikit/WindowInput.h"

namespace vyr {

class TouchScript {
public:
    enum class Kind { Touch, KeyDown, KeyUp, KeyPress };
    struct Event {
        uint64_t timeMs = 0;
        Kind kind = Kind::Touch;
        host::UITouch::Phase phase = host::UITouch::kBegan;
        int32_t touchId = 0;
        double x = 0;
        double y = 0;
        int32_t tapCount = 1;
        // A key's code and whether it is a special key's number.
        uint32_t keyCode = 0;
        bool special = false;
    };

    // Null, with the line and the reason in error, when a line is not an
    // event, the times go back, an id begins while it is down or moves or
    // ends while it is not.
    static std::unique_ptr<TouchScript> parse(const std::string& text, std::string* error);
    static std::unique_ptr<TouchScript> load(const std::string& path, std::string* error);

    // The special key's number for the name, or the character's code; false
    // for a name that is neither.
    static bool keyForName(const std::string& name, uint32_t& code, bool& special);

    // Every event due at nowMs that has not run yet, in file order.
    void deliverDue(uint64_t nowMs, host::WindowInput& input);
    bool finished() const { return m_next == m_events.size(); }
    // The index of the next event to deliver.
    size_t nextIndex() const { return m_next; }
    const std::vector<Event>& events() const { return m_events; }

private:
    void deliverTouches(size_t first, size_t end, host::WindowInput& input);
    static void deliverKey(const Event& event, host::WindowInput& input);

    std::vector<Event> m_events;
    size_t m_next = 0;
    // The touches down, by the file's id.
    std::map<int32_t, std::shared_ptr<host::UITouch>> m_touches;
};

} // namespace vyr
