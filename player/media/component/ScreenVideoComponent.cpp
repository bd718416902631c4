/*
 * Both entry points end in decode, which updates the kept blocks first and then paints them into
 * the display's bitmap. Since the blocks outlive a call, a decode-only picture still counts and
 * feeds later ones; only the painting is left out. A picture that fails to decode leaves the
 * bitmap untouched.
 */
#include "player/media/component/ScreenVideoComponent.h"

#include "player/media/StreamSample.h"
#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {

// m_blocks is built over m_inflater, so the inflater must stay declared before it in the class.
ScreenVideoComponent::ScreenVideoComponent(CorePlayer* player) : MediaComponent(player), m_blocks(m_inflater) {
    // The pixels live in the bitmap only: the GPU path's surfaces are never made.
    setSurfacesFailed(true);
    setNoSurfaceYet(false);
}

int32_t ScreenVideoComponent::codecId(int32_t index) const {
    switch (index) {
    case 0: return 3;
    case 1: return 6;
    default: return -1;
    }
}

bool ScreenVideoComponent::isKeyFrame(VideoDisplay*, const uint8_t* data, int32_t length) {
    return length > 4 && (data[0] >> 4) == 1;
}

// The payload goes in whole, because its first byte holds the frame type in the upper four bits,
// as isKeyFrame reads it.
bool ScreenVideoComponent::decodeMessage(VideoDisplay* display, const StreamSample& message, bool,
                                         bool decodeOnly) {
    return decode(display, message.payload(), message.payloadSize(), decodeOnly);
}

bool ScreenVideoComponent::decodeFrame(VideoDisplay* display, const uint8_t* data, int32_t length) {
    return decode(display, data, length, false);
}

bool ScreenVideoComponent::decode(VideoDisplay* display, const uint8_t* data, int32_t length, bool decodeOnly) {
    if (!data || !m_blocks.decodePicture(data, length))
        return false;
    if (display && display->bitmap()) {
        // Output is prepared for decode-only pictures too, so the bitmap is ready when painting
        // resumes.
        prepareOutput(display, m_blocks.pictureWidth(), m_blocks.pictureHeight(), false, false, bmArgb32);
        if (!decodeOnly)
            copyToBitmap(*display->bitmap());
    }
    countDecodedFrame();
    return true;
}

void ScreenVideoComponent::copyToBitmap(SBitmapCore& bitmap) const {
    // A platform-backed bitmap has no pixels to copy into.
    if (bitmap.format() != bmArgb32)
        return;
    bitmap.lockBits(true);
    if (uint8_t* pixels = bitmap.pixels()) {
        m_blocks.paint(pixels, bitmap.rowBytes(), false, bitmap.width(), bitmap.height());
        markWholeBitmapChanged(bitmap);
    }
    bitmap.unlockBits();
}

} // namespace coreplayer
