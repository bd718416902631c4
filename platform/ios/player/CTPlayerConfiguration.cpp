/*
 * Answers the player's render and sensor settings from two sources: the engine type comes from a
 * process-wide override or else the active app descriptor, the sensor and surface switches from
 * the user defaults.
 */
#include "platform/ios/player/CTPlayerConfiguration.h"

#include "host/defaults/UserDefaults.h"
#include "platform/ios/system/CTAppDescriptor.h"

namespace vyr {

namespace {

// Set before the player starts, read as it starts and makes its contexts.
std::string& renderModeOverride()
{
    static std::string mode;
    return mode;
}

} // namespace

int32_t CTPlayerConfiguration::renderingEngineType()
{
    // An empty override falls through to the descriptor: override "" with descriptor mode "gpu"
    // gives 3, while override "direct" gives 4 whatever the descriptor says.
    const std::string& chosen = renderModeOverride();
    return renderingEngineTypeFor(chosen.empty() ? CTAppDescriptor::activeDescriptor().renderMode() : chosen);
}

void CTPlayerConfiguration::overrideRenderMode(const std::string& renderMode)
{
    renderModeOverride() = renderMode;
}

int32_t CTPlayerConfiguration::renderingEngineTypeFor(const std::string& renderMode)
{
    // The match is exact and case-sensitive, so "GPU" ends at the software engine, 1.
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
