#pragma once

// The device-rotation source of a platform that reports the capability but drives no
// sensor of its own: its record, muted without the capability.

#include "player/core/sensors/SensorEventSource.h"

namespace coreplayer {

class DeviceRotationEventSource : public SensorEventSource {
public:
    explicit DeviceRotationEventSource(DeviceServices& services);
    bool isMutedByPlatform() override;
};

} // namespace coreplayer
