/*
 * Sizes the record for a time stamp and three axes; muting follows the services' capability flag,
 * read at each call.
 */
#include "player/core/sensors/AccelerometerEventSource.h"

#include "player/core/sensors/DeviceServices.h"

namespace coreplayer {

AccelerometerEventSource::AccelerometerEventSource(DeviceServices& services)
    : SensorEventSource(services, SensorEventInfo::kAccelCount)
{
}

bool AccelerometerEventSource::isMutedByPlatform() { return !services().hasAccelerometer(); }

} // namespace coreplayer
