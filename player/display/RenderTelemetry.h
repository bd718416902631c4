#pragma once

// What the render pass tells the telemetry session: timed spans, and, while
// the session tracks painted regions, the areas each frame painted. The
// telemetry subsystem provides the real session; tests record.

#include <cstdint>

#include "player/geom/SPoint.h"
#include "player/geom/SRect.h"
#include "vm/gc/TelemetryTarget.h"

namespace coreplayer {

class SObject;

class RenderTelemetry : public TVgc::TelemetryTarget {
public:
    virtual bool tracksRegions() const = 0;
    // A new frame's regions start.
    virtual void resetRegions() = 0;
    // A painted area in pixels, timed from startTime (the session's clock).
    virtual void reportRegion(const char* name, const SRECT& pixels, uint64_t startTime) = 0;
    // The area an object painted, in device units divided by the context's
    // factor: inside a cached surface offset by the surfaces pushed, unless
    // given in the stage's space already. By default its pixels alone.
    virtual void reportObjectRegion(const char* name, SObject& object, const SRECT& device, int32_t factor,
                                    uint64_t startTime, bool stageSpace);
    // A cached surface's content is drawn between these; origin: where the
    // surface lies in its parent's device space.
    virtual void pushRegion(SPOINT origin) {}
    virtual void popRegion() {}
    // The end of a pass, and of a bitmap draw: the modified marks reported go.
    virtual void clearModifiedMarks() {}
    // A named value of the session, as text.
    virtual void reportValue(const char* name, const char* text) = 0;

protected:
    ~RenderTelemetry() = default;
};

} // namespace coreplayer
