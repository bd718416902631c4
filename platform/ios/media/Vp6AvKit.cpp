#include "platform/ios/media/Vp6AvKit.h"

#include "platform/ios/media/Vp6AvDecoder.h"

namespace coreplayer {

Vp6KitDecoder* Vp6AvKit::createDecoder() {
    return Vp6AvDecoder::create();
}

} // namespace coreplayer
