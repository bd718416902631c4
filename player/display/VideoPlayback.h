#pragma once

// What a video display object knows of the stream that shows on it when the
// stream's pictures go to a hardware plane under the stage instead of
// through the object's own drawing: the plane, where it was last placed,
// and what of the stream's state decides whether the plane is used.

#include <cstdint>

namespace coreplayer {

// A rectangle as the plane takes it: x, y, width and height, in device
// pixels for the place on the surface, in video pixels for the part of the
// picture shown there.
struct OverlayRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const OverlayRect&) const = default;
};

// A hardware plane that shows a stream's pictures.
class VideoOverlay {
public:
    virtual void place(const OverlayRect& destination, const OverlayRect& source) = 0;
    // Showing pictures: the stage leaves a transparent hole over it.
    virtual bool isActive() const = 0;

protected:
    ~VideoOverlay() = default;
};

struct VideoPlayback {
    // The decoding modes whose pictures go to the plane.
    static constexpr int32_t kPlaneDecoding = 1;
    static constexpr int32_t kPlaneOnlyDecoding = 4;
    // A plane format the stage does not place.
    static constexpr int32_t kUnplacedFormat = 2048;

    // Not owned: the stream's.
    VideoOverlay* overlay = nullptr;
    int32_t overlayFormat = 0;
    int32_t decodingMode = 0;
    int32_t videoWidth = 0;
    int32_t videoHeight = 0;
    // A picture the platform hands over as its own image, drawn through
    // the object instead of the plane.
    bool nativeFrame = false;
    // A picture waits to be drawn into the surface: no hole yet.
    bool pendingFrame = false;
    // The plane is told again only when its place changes.
    bool placed = false;
    OverlayRect lastDestination;
};

} // namespace coreplayer
