#include "platform/ios/media/NellymoserAvKit.h"

#include "platform/ios/media/NellymoserAvDecoder.h"

namespace coreplayer {

std::unique_ptr<NellymoserKitDecoder> NellymoserAvKit::createDecoder()
{
    return NellymoserAvDecoder::create();
}

} // namespace coreplayer
