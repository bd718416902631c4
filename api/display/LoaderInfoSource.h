#pragma once

// How a display object finds the LoaderInfo of the movie its root shows:
// the loading classes know the Loaders and make a root's own LoaderInfo,
// and install themselves as the source; until then no object has one.

#include "vm/core/VmObject.h"

namespace coreplayer::api {

class DisplayObjectObject;

class LoaderInfoSource {
public:
    virtual ~LoaderInfoSource() = default;
    // The contentLoaderInfo of the Loader that loaded the root's movie, else
    // the root's own LoaderInfo, made on first use; null when the root
    // shows no movie.
    virtual razuvez::VmObject* loaderInfoOfRoot(DisplayObjectObject* root) = 0;

    // The source in force, null for none; installing one replaces the last.
    static void install(LoaderInfoSource* source);
    static LoaderInfoSource* current();
};

} // namespace coreplayer::api
