#pragma once

// What the player asks of the stage view that shows it: the view's bounds
// in points, its content size once the main movie's frame is known, and the
// notice that the first tick ran with the view in place.

#include <cstdint>

namespace vyr {

class PlayerStageView {
public:
    struct Size {
        double width = 0;
        double height = 0;
    };

    virtual Size boundsSize() const = 0;
    virtual void setContentSize(int32_t width, int32_t height) = 0;
    virtual void didLoad() = 0;

protected:
    ~PlayerStageView() = default;
};

} // namespace vyr
