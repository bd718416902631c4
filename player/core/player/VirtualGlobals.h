#pragma once

// The device a platform pretends to be where its own input stands in for
// another's: whether touch input is emulated and which input modes the
// emulation takes. The default one emulates nothing.

#include <cstdint>

namespace coreplayer {

class VirtualGlobals {
public:
    virtual ~VirtualGlobals() = default;
    virtual bool inputEmulated() { return false; }
    virtual bool acceptsInputMode(int32_t mode) { return false; }
};

} // namespace coreplayer
