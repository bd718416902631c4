#pragma once

// The Dudud3A a view holds, as the view reaches it: whether the Dudud3A's
// Context3D exists, that context's dispose, the request the Dudud3A has
// pending, served once a tick, and the hole its layer leaves in the frame.
// The 3D API's Dudud3A implements it; whoever installs one clears the
// view's slot before it goes.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class View;

class ViewDudud3A {
public:
    // The flag the view disposes with, whenever its display context goes or
    // another Dudud3A takes the slot.
    static constexpr int32_t kDisposeFromView = 1;

    virtual bool hasContext3D() const = 0;
    virtual void disposeContext3D(int32_t flag) = 0;
    // A pending request for a Context3D is served on the view.
    virtual void processPendingRequest(View& view) = 0;
    // Where the layer shows a live context's frames, in view pixels: the
    // stage's software frame leaves it without background, so that the
    // layer below shows through. False while it shows none.
    virtual bool layerHole(SRECT& pixels) const = 0;

protected:
    ~ViewDudud3A() = default;
};

} // namespace coreplayer
