/*
 * Sizes the record for a time stamp and seven position values, and is muted while the services
 * lack geolocation.
 */
#include "player/core/sensors/GeolocationEventSource.h"

#include "player/core/sensors/DeviceServices.h"

namespace coreplayer {

GeolocationEventSource::GeolocationEventSource(DeviceServices& services) : SensorEventSource(services, SensorEventInfo::kGeoCount) {}

bool GeolocationEventSource::isMutedByPlatform() { return !services().hasGeolocation(); }

} // namespace coreplayer
