#pragma once

// What the player's loads share: the seams they reach the movies, the
// platform's stream and the older engine through (borrowed; null: nothing
// loads, or no older engine), the text relative URLs of requests without a
// requester resolve against ("." and empty mean the main movie's URL), the
// main movie's URL queued for the loader, the next of the levels that movies
// opened for their imports take, and whether the "PreloadSwf" movies load.
// The loads themselves are the player's (CorePlayerOpenUrl.cpp and the
// movie loads beside it).

#include <cstdint>
#include <string>
#include <utility>

namespace coreplayer {

class LegacyLoadTargets;
class LoaderHost;

struct PlayerLoadState {
    // Hidden levels, those that movies opened for their imports take and
    // those of the sound files Sound objects load, counted up from here.
    static constexpr int32_t kFirstImportLevel = 0x10000;

    LoaderHost* loaderHost = nullptr;
    LegacyLoadTargets* legacyTargets = nullptr;
    std::string baseUrlOverride;
    std::string queuedMovieUrl;
    int32_t nextImportLevel = kFirstImportLevel;
    bool preloading = false;

    bool hasBaseUrlOverride() const { return !baseUrlOverride.empty() && baseUrlOverride != "."; }
    // The queued main movie's URL, once; empty when none is queued.
    std::string takeQueuedMovie() { return std::exchange(queuedMovieUrl, std::string()); }
};

} // namespace coreplayer
