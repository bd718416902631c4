#pragma once

// A native capture mode of a device, or (with favorArea) a request for one,
// and the two measures the matching ranks modes by.

#include <cstdint>

namespace coreplayer {

enum class CameraModeCriterion { Area, Rate };

struct CameraSize {
    int32_t width = 0;
    int32_t height = 0;

    int64_t area() const { return int64_t(width) * height; }
};

struct CameraMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t fps = 0;
    bool favorArea = false;
    // Scratch flag of the matching passes.
    bool excluded = false;

    int64_t area() const { return int64_t(width) * height; }

    // The part of this mode with the request's aspect ratio: the mode's
    // wider side is cut.
    CameraSize fitToAspect(const CameraMode& request) const;
    // Lower is better; single precision, as the tolerances are tuned to it.
    float score(const CameraMode& request, CameraModeCriterion criterion) const;
};

} // namespace coreplayer
