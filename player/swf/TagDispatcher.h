#pragma once

// Reads and handles one tag of a timeline: definition tags change the
// movie's dictionary and the player's settings whenever a timeline passes
// them; every other tag is passed on to the timeline's control step. A tag
// that has not all arrived is read again from its header when more data has
// come.

#include <cstdint>

namespace coreplayer {

class ScriptThread;

class TagDispatcher {
public:
    enum Result : int32_t {
        kHandled = 0,
        kWaiting = 1,
        kEnded = 2,
        kBadHeader = -1,
        kAborting = -5,
    };

    // kHandled, kWaiting, kEnded, kBadHeader, kAborting, or any other load
    // error of the thread as it stands.
    static int32_t processSwfTag(ScriptThread& thread);

private:
    static int32_t waitForData(ScriptThread& thread);
    static int32_t answerIncompleteTag(ScriptThread& thread);
    static void passOn(ScriptThread& thread, int32_t code);
};

} // namespace coreplayer
