#pragma once

// Who hears an error no script caught before the player reports it: the
// "uncaughtError" listeners of the failing code's movie. The events API
// implements it; the core asks it only while listeners are registered.

#include "vm/core/Atom.h"

namespace razuvez {
class Toplevel;
}

namespace coreplayer {

class UncaughtErrorDispatch {
public:
    virtual ~UncaughtErrorDispatch() = default;
    // True when a listener prevented the default: the player then reports
    // nothing more.
    virtual bool dispatchUncaughtError(razuvez::Atom value, razuvez::Toplevel* toplevel) = 0;
};

} // namespace coreplayer
