#include "platform/ios/player/CTPlayerConfiguration.h"

#include "platform/host/defaults/UserDefaults.h"
#include "platform/ios/system/CTAppDescriptor.h"

namespace vyr {

int32_t CTPlayerConfiguration::renderingEngineType()
{
    return renderingEngineTypeFor(CTAppDescriptor::activeDescriptor().renderMode());
}

int32_t CTPlayerConfiguration::renderingEngineTypeFor(const std::string& renderMode)
{
    if (renderMode == "direct")
        return kEngineDirect;
    if (renderMode == "gpu")
        return kEngineGpu;
    return kEngineSoftware;
}

bool CTPlayerConfiguration::textureUploadTracking()
{
    return CTAppDescriptor::activeDescriptor().wantsTextureUploadTracking() != 0;
}

bool CTPlayerConfiguration::isAccelerometerMuted() { return host::UserDefaults::current().boolean(kAccelerometerMutedKey); }

bool CTPlayerConfiguration::isDeviceRotationMuted()
{
    return host::UserDefaults::current().boolean(kDeviceRotationMutedKey);
}

bool CTPlayerConfiguration::isCoreSurfaceEnabled() { return host::UserDefaults::current().boolean(kCoreSurfaceEnabledKey); }

} // namespace vyr
