#pragma once

#include <cstdint>
#include <memory>

namespace host {

class PlatformImage;

// The picture redrawn upright for one of the system's image orientations
// (0 up, 1 down, 2 left, 3 right, 4 to 7 their mirrored forms), drawn with
// the system's transforms into an image context at the device's scale; the
// left and right orientations swap width and height. Orientation 0 answers
// the picture itself, one above 7 (or below 0) nothing.
std::shared_ptr<const PlatformImage> imageRotatedToOrientation(const std::shared_ptr<const PlatformImage>& image,
                                                               int32_t orientation);

} // namespace host
