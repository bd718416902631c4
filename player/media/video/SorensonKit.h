#pragma once

// The platform's Sorenson H.263 decoding kit, installed by the platform
// layer; without one no Sorenson picture decodes.

#include <cstdint>

#include "player/media/video/yuv/YuvKernels.h"

namespace coreplayer {

enum SorensonResult : int32_t {
    kSorensonOk = 0,
    kSorensonBadHeader = 12,
    kSorensonUnknownOption = 16,
    kSorensonSizeChanged = 30,
    kSorensonNoDecoder = 49,
    kSorensonBadDestination = 50,
};

constexpr int32_t kSorensonDeblockingOption = 8;

class SorensonKitDecoder {
public:
    virtual ~SorensonKitDecoder() = default;
    // One picture's H.263 data: kSorensonOk with a picture, kSorensonSizeChanged
    // when its size is not the decoder's, another result on damage.
    virtual int32_t decode(const uint8_t* data, int32_t length) = 0;
    // The last picture's planes (no alpha); false before the first.
    virtual bool picture(YuvPlanes& planes) const = 0;
    // 0 follows each picture's own deblocking flag, 1 never deblocks, 2
    // deblocks where the kit can; false for another level.
    virtual bool setDeblocking(int32_t level) = 0;
};

class SorensonKit {
public:
    virtual ~SorensonKit() = default;
    // Null when the decoder cannot be made.
    virtual SorensonKitDecoder* createDecoder(int32_t width, int32_t height) = 0;
    // The tables decoders share, counted by their users.
    virtual void acquireSharedTables() = 0;
    virtual void releaseSharedTables() = 0;
    // Gives up one hold of the shared decoding buffers; answers the holds left.
    virtual int32_t releaseSharedBuffers() = 0;

    // The installed kit, or null.
    static SorensonKit* current();
    // Answers the kit it replaces.
    static SorensonKit* install(SorensonKit* kit);
};

} // namespace coreplayer
