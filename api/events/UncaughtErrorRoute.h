#pragma once

// The way an uncaught error takes to the uncaughtErrorEvents dispatchers of
// the loaders that brought the failing movie in. The loading classes
// implement it and set it; until then no movie has a LoaderInfo and every
// uncaught error goes to the console.

#include "vm/core/VmObject.h"
#include "vm/gc/GCList.h"

namespace coreplayer {
class PlayerMovie;
}

namespace coreplayer::api {

class EventDispatcherObject;

class UncaughtErrorRoute {
public:
    virtual ~UncaughtErrorRoute() = default;
    // The LoaderInfo of the movie's root display object; null for none.
    virtual razuvez::VmObject* rootLoaderInfo(PlayerMovie* movie) = 0;
    // Pairs of a LoaderInfo and the Loader that loaded it, from the movie's
    // own outward, each null where the failing code may not reach it; the
    // first LoaderInfo, the root's own, is null.
    virtual void appendPath(PlayerMovie* movie, TVgc::GCList<razuvez::VmObject>& pairs) = 0;
    // The uncaughtErrorEvents of a LoaderInfo or a Loader; null for none.
    virtual EventDispatcherObject* uncaughtErrorEvents(razuvez::VmObject* owner) = 0;
};

// The route in force, null for none; setting one replaces the last.
void setUncaughtErrorRoute(UncaughtErrorRoute* route);
UncaughtErrorRoute* uncaughtErrorRoute();

} // namespace coreplayer::api
