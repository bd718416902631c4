#pragma once

// Loads one native extension the launch chose: its script library
// (library.swf of the chosen platform's folder) into a private movie of the
// application's sandbox, whose definitions land in the application's
// script domain, and its record under its id. Nothing native runs here.

#include "player/core/runtime/NativeExtensionLoad.h"

namespace coreplayer {
class CorePlayer;
class TagDispatchHost;
namespace api {
class NativeExtension;
}
}

namespace vyr {

class CTNativeExtensionLoader {
public:
    // The record registered; null when the library cannot be read or the
    // id was registered before (whose library still loads).
    static coreplayer::api::NativeExtension* load(coreplayer::CorePlayer& player, coreplayer::TagDispatchHost& host,
                                                  const coreplayer::NativeExtensionLoad& extension);

    // The library's path: from the folder, or from the folder's URL for an
    // application-deployed entry; empty when the URL names no file.
    static std::string libraryPath(coreplayer::CorePlayer& player, const coreplayer::NativeExtensionLoad& extension);
};

} // namespace vyr
