#pragma once

// The geolocation source of a platform that reports the capability but drives no
// sensor of its own: its record, muted without the capability.

#include "player/core/sensors/SensorEventSource.h"

namespace coreplayer {

class GeolocationEventSource : public SensorEventSource {
public:
    explicit GeolocationEventSource(DeviceServices& services);
    bool isMutedByPlatform() override;
};

} // namespace coreplayer
