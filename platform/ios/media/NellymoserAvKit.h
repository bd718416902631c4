#pragma once

// The platform's Nellymoser kit over libavcodec.

#include "player/media/sound/NellymoserKit.h"

namespace coreplayer {

class NellymoserAvKit : public NellymoserKit {
public:
    std::unique_ptr<NellymoserKitDecoder> createDecoder() override;
};

} // namespace coreplayer
