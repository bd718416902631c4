#pragma once

// The accelerometer source of a platform that reports the capability but
// drives no sensor of its own: its record, muted without the capability.

#include "player/core/sensors/SensorEventSource.h"

namespace coreplayer {

class AccelerometerEventSource : public SensorEventSource {
public:
    explicit AccelerometerEventSource(DeviceServices& services);
    bool isMutedByPlatform() override;
};

} // namespace coreplayer
