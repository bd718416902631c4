/*
 * Makes the platform's Nellymoser decoder and encoder through their own create functions, passing
 * on the null the encoder gives when libavcodec refuses.
 */
#include "platform/ios/media/NellymoserAvKit.h"

#include "platform/ios/media/NellymoserAvDecoder.h"
#include "platform/ios/media/NellymoserAvEncoder.h"

namespace coreplayer {

std::unique_ptr<NellymoserKitDecoder> NellymoserAvKit::createDecoder()
{
    return NellymoserAvDecoder::create();
}

std::unique_ptr<NellymoserKitEncoder> NellymoserAvKit::createEncoder()
{
    return NellymoserAvEncoder::create();
}

} // namespace coreplayer
