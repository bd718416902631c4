#pragma once

// What a video texture's controller reaches through the script texture it
// plays for: the stream attached to it, and its player.

#include "platform/ios/video/StageVideoPlaneClient.h"

namespace vyr {

class VideoTextureClient : public PlatformPlayerAccess {
public:
    // The stream attached to the script texture; null when none.
    virtual PlatformStreamClient* streamOf(void* scriptTexture) = 0;

protected:
    ~VideoTextureClient() = default;
};

} // namespace vyr
