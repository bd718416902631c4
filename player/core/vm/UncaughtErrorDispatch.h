#pragma once

// Who hears an error no script caught before the player reports it: the
// "uncaughtError" listeners of the failing code's movie. The events API
// implements it and registers it from a module initialiser; a core may be
// given its own. The core asks it only while listeners are registered.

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

// A second registration stops the process: one events API serves the process.
void registerUncaughtErrorDispatch(UncaughtErrorDispatch* dispatch);
// Null until one is registered.
UncaughtErrorDispatch* registeredUncaughtErrorDispatch();

} // namespace coreplayer
