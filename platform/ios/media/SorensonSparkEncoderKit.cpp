/*
 * Makes an encoder and opens it for the size; if opening fails, the unique_ptr destroys it and
 * null is returned.
 */
#include "platform/ios/media/SorensonSparkEncoderKit.h"

#include "platform/ios/media/SorensonSparkEncoder.h"

namespace coreplayer {

std::unique_ptr<SorensonKitEncoder> SorensonSparkEncoderKit::createEncoder(int32_t width, int32_t height)
{
    auto encoder = std::make_unique<SorensonSparkEncoder>();
    if (!encoder->open(width, height))
        return nullptr;
    return encoder;
}

} // namespace coreplayer
