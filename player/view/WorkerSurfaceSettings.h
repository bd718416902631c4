#pragma once

// How a background worker's view may draw, as the platform's configuration
// stood when the worker was made.

#include <cstdint>

namespace coreplayer {

struct WorkerSurfaceSettings {
    // The engine types that draw through the GPU only: a worker's view then
    // gets no drawing surface.
    static constexpr int32_t kEngineGpu = 3;
    static constexpr int32_t kEngineDirect = 4;

    int32_t renderingEngineType = 1;
    int32_t pixelFormat = 2;

    bool drawsInSoftware() const { return renderingEngineType != kEngineGpu && renderingEngineType != kEngineDirect; }
};

} // namespace coreplayer
