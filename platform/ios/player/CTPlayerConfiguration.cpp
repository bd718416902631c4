#include "platform/ios/player/CTPlayerConfiguration.h"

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

} // namespace vyr
