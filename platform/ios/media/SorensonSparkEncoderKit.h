#pragma once

// The platform's Sorenson H.263 encoding kit over libavcodec's "flv"
// encoder.

#include "player/media/camera/SorensonEncoderKit.h"

namespace coreplayer {

class SorensonSparkEncoderKit : public SorensonEncoderKit {
public:
    // Null when libavcodec, or its encoder, is missing or refuses the size.
    std::unique_ptr<SorensonKitEncoder> createEncoder(int32_t width, int32_t height) override;
};

} // namespace coreplayer
