#pragma once

// What the render pass tells the telemetry session: timed spans, and, while
// the session tracks painted regions, the areas each frame painted. The
// telemetry subsystem provides the real session; tests record.

#include <cstdint>

#include "player/geom/SRect.h"
#include "vm/gc/TelemetryTarget.h"

namespace coreplayer {

class RenderTelemetry : public TVgc::TelemetryTarget {
public:
    virtual bool tracksRegions() const = 0;
    // A new frame's regions start.
    virtual void resetRegions() = 0;
    // A painted area in pixels, timed from startTime (the session's clock).
    virtual void reportRegion(const char* name, const SRECT& pixels, uint64_t startTime) = 0;
    // A named value of the session, as text.
    virtual void reportValue(const char* name, const char* text) = 0;

protected:
    ~RenderTelemetry() = default;
};

} // namespace coreplayer
