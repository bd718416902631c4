#pragma once

// The pixels of a loaded image file (JPEG, PNG, GIF (its first frame),
// JPEG XR, or an ATF texture's preview) as
// the bitmap data a Loader's content shows: decoded by the player's own
// decoders under its bitmap size rule.

#include <cstdint>

namespace coreplayer {
class BitmapDataCore;
class CorePlayer;
}

namespace coreplayer::api {

class LoadedImage {
public:
    // A new core (count 1, the caller's) holding the image; null when the
    // kind has no decoder here or the file cannot be decoded.
    static BitmapDataCore* decode(CorePlayer& player, int32_t kind, const uint8_t* data, int32_t length);
};

} // namespace coreplayer::api
