#pragma once

// One Sorenson H.263 decoder of the installed kit with its current picture
// and the BT.601 video-range table that converts it.

#include <cstdint>

#include "player/media/video/H263PictureHeader.h"
#include "player/media/video/SoftwareVideoFrame.h"
#include "player/media/video/yuv/YuvKernels.h"

namespace coreplayer {

class SorensonKitDecoder;

class SorensonFrame final : public SoftwareVideoFrame {
public:
    // Null when the frame cannot be allocated; its kit decoder may be missing.
    static SorensonFrame* create(int32_t width, int32_t height);
    static void destroy(SorensonFrame* frame);

    // The kit's result (0 decoded, 30 another picture size, other values
    // errors); on success a destination also gets the whole picture.
    int32_t decode(const uint8_t* data, int32_t length, const PixelDestination* destination);
    // field 0 the whole picture, 1 or 2 its even or odd lines; 50 for a
    // destination of another format.
    int32_t convert(const PixelDestination* destination, int32_t field);
    // 49 without a kit decoder.
    int32_t parseHeader(const uint8_t* data, int32_t length, H263PictureHeader& header) const;
    // The deblocking option only: 16 for another key, 49 without a decoder.
    int32_t setOption(int32_t key, int32_t value);

    bool hasDecoder() const { return m_decoder != nullptr; }

private:
    SorensonFrame(int32_t width, int32_t height) : SoftwareVideoFrame(width, height) {}
    ~SorensonFrame();

    SorensonKitDecoder* m_decoder = nullptr;
};

// Gives up one hold of the installed kit's shared decoding buffers; answers
// the holds left (0 without a kit).
int32_t releaseSorensonSharedBuffers();
// When memory runs out: every hold, level by level, until none is left.
void releaseAllSorensonSharedBuffers();
// The kit's deblocking level for a stream's or character's deblocking value:
// 1 never deblocks, 0 follows the pictures, anything else deblocks.
inline int32_t sorensonDeblockingLevel(int32_t setting) { return setting == 1 ? 1 : (setting == 0 ? 0 : 2); }

} // namespace coreplayer
