/*
 * Gives the record eight values, as many as it can hold, and reads the services' capability flag
 * at each mute query.
 */
#include "player/core/sensors/DeviceRotationEventSource.h"

#include "player/core/sensors/DeviceServices.h"

namespace coreplayer {

DeviceRotationEventSource::DeviceRotationEventSource(DeviceServices& services) : SensorEventSource(services, SensorEventInfo::kRotCount) {}

bool DeviceRotationEventSource::isMutedByPlatform() { return !services().hasDeviceRotation(); }

} // namespace coreplayer
