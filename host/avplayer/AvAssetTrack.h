#pragma once

#include <cstdint>
#include <string>

namespace host {

// One track of a movie as its asset tells it.
struct AvAssetTrack {
    // The media types a track may have.
    static constexpr const char* kVideo = "vide";
    static constexpr const char* kAudio = "soun";
    static constexpr const char* kText = "text";

    std::string mediaType;
    // The picture's size for a video track; 0 by 0 otherwise.
    double naturalWidth = 0;
    double naturalHeight = 0;
    // The bytes of all the track's samples.
    int64_t totalSampleDataLength = 0;

    bool visual() const { return mediaType == kVideo; }
};

} // namespace host
