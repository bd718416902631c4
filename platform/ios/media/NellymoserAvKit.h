#pragma once

// The platform's Nellymoser kit over libavcodec, decoding and encoding.

#include "player/media/sound/NellymoserKit.h"

namespace coreplayer {

class NellymoserAvKit : public NellymoserKit {
public:
    std::unique_ptr<NellymoserKitDecoder> createDecoder() override;
    std::unique_ptr<NellymoserKitEncoder> createEncoder() override;
};

} // namespace coreplayer
