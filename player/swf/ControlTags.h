#pragma once

// The control step of a timeline: the tags that act when the timeline
// reaches their frame. So far the frame end hands the frame's code to the
// script core and code tags mark where the frame's code starts; placing,
// actions and sounds join here with the timelines.

#include <cstdint>

namespace coreplayer {

class ScriptThread;

class ControlTags {
public:
    static constexpr int32_t kShowFrame = 1;

    // The stream stands at the tag's body.
    static void run(ScriptThread& thread, int32_t code);
};

} // namespace coreplayer
