#pragma once

// The ways from a movie to the loading objects around it: the LoaderInfo a
// display object's root answers with (its Loader's, else one the root makes
// for itself) and the chain of LoaderInfos and Loaders an uncaught error of
// the movie travels, outward through every Loader the failing code may
// reach. One instance serves the process and installs itself.

#include "api/display/LoaderInfoSource.h"
#include "api/events/UncaughtErrorRoute.h"

namespace coreplayer {
class ScriptPlayer;
class SecurityContext;
}

namespace coreplayer::api {

class LoaderInfoRoutes final : public LoaderInfoSource, public UncaughtErrorRoute {
public:
    LoaderInfoRoutes();

    // LoaderInfoSource
    razuvez::VmObject* loaderInfoOfRoot(DisplayObjectObject* root) override;

    // UncaughtErrorRoute
    razuvez::VmObject* rootLoaderInfo(PlayerMovie* movie) override;
    void appendPath(PlayerMovie* movie, TVgc::GCList<razuvez::VmObject>& pairs) override;
    EventDispatcherObject* uncaughtErrorEvents(razuvez::VmObject* owner) override;

private:
    static razuvez::VmObject* makeRootLoaderInfo(DisplayObjectObject* root, ScriptPlayer& movie);
};

} // namespace coreplayer::api
