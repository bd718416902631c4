#pragma once

// An error nobody caught, or an error event nobody on its flow heard, goes
// as an UncaughtErrorEvent through the loaders' uncaughtErrorEvents
// dispatchers (capture from the outermost loader in, the root's LoaderInfo
// at the target, bubbling back out); a listener that prevents its default
// takes the console's report over.

#include "vm/core/Atom.h"

namespace razuvez {
class Toplevel;
}

namespace coreplayer {
class PlayerMovie;
class PlayerVmCore;
}

namespace coreplayer::api {

class EventDispatcherObject;

class UncaughtErrorRouting {
public:
    // True when the report should be written: no uncaught-error listener
    // exists, or none prevented the default of the event about the value.
    static bool dispatchUncaughtErrorEvent(EventDispatcherObject* dispatcher, razuvez::Atom errorValue);
    // True when a listener prevented the default of the event about the
    // value, sent through the movie's loaders.
    static bool routeForMovie(PlayerVmCore* core, razuvez::Toplevel* toplevel, PlayerMovie* movie,
                              razuvez::Atom errorValue);
};

} // namespace coreplayer::api
