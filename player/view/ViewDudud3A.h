#pragma once

// The Dudud3A a view holds, as the view reaches it: whether the Dudud3A's
// Context3D exists and that context's dispose. The 3D API's Dudud3A
// implements it; whoever installs one clears the view's slot before it
// goes.

#include <cstdint>

namespace coreplayer {

class ViewDudud3A {
public:
    // The flag the view disposes with, whenever its display context goes or
    // another Dudud3A takes the slot.
    static constexpr int32_t kDisposeFromView = 1;

    virtual bool hasContext3D() const = 0;
    virtual void disposeContext3D(int32_t flag) = 0;

protected:
    ~ViewDudud3A() = default;
};

} // namespace coreplayer
