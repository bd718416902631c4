#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace host {

// One finger (or the mouse's left button) on the window: the window's event
// source keeps the object alive from its begin to its end and updates it in
// place, so that its address identifies the touch throughout.
struct UITouch {
    // The system's phase numbers.
    enum Phase : int32_t {
        kBegan = 0,
        kMoved = 1,
        kStationary = 2,
        kEnded = 3,
        kCancelled = 4,
    };

    Phase phase = kBegan;
    // Seconds on the main loop's clock.
    double timestamp = 0;
    int32_t tapCount = 1;
    // The location in the stage view, in points.
    double x = 0;
    double y = 0;
};

// The touches of one event; each is held by whoever still tracks it, as
// the system's touches are retained.
using UITouchList = std::vector<std::shared_ptr<const UITouch>>;

} // namespace host
