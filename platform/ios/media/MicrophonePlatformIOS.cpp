/*
 * Presents a single microphone at index 0. Any other index gets an empty name and a null input, so
 * an index out of range needs no check beforehand.
 */
#include "platform/ios/media/MicrophonePlatformIOS.h"

#include "host/audioqueue/SdlCaptureSource.h"
#include "platform/ios/media/AudioQueueMicrophone.h"

namespace coreplayer {

std::string MicrophonePlatformIOS::nameOf(int32_t index)
{
    return index == 0 ? kDeviceName : std::string();
}

std::unique_ptr<PlatformMicrophone> MicrophonePlatformIOS::createInput(int32_t index)
{
    if (index != 0)
        return nullptr;
    return std::make_unique<AudioQueueMicrophone>(std::make_unique<host::SdlCaptureSource>());
}

} // namespace coreplayer
