/*
 * Feeds each screen video message to the block store and, when the frame is to be handed out,
 * paints the whole store into a bitmap from the sink.
 */
#include "player/media/video/ScreenVideoDecoder.h"

#include "player/media/StreamSample.h"
#include "player/media/video/VideoSink.h"
#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer {

int32_t ScreenVideoDecoder::prepare() {
    return m_format.codecId == kVideoCodecScreen || m_format.codecId == kVideoCodecScreen2 ? 1 : 0;
}

int32_t ScreenVideoDecoder::decodeFrame(const StreamSample& message, VideoFrameRecord& output) {
    const uint8_t* bytes = message.payload();
    const int32_t length = message.payloadSize();
    // Decoding comes before the question of output, because later messages rely on blocks this one
    // updates even if it is not shown.
    if (!m_blocks.decodePicture(bytes, length))
        return 0;
    if (handsOut(message.timestamp()) && m_format.sink) {
        const int32_t width = m_blocks.pictureWidth();
        const int32_t height = m_blocks.pictureHeight();
        PlatformBitmap* bitmap = m_format.sink->createArgbBitmap(width, height, 1, 256);
        output.argbBitmap = bitmap;
        output.width = width;
        output.height = height;
        output.timestamp = message.timestamp();
        // The picture is painted only under a successful lock; without one the frame still counts
        // as decoded.
        if (bitmap && bitmap->lock(nullptr)) {
            m_blocks.paint(bitmap->getBits(), bitmap->getRowBytes(), bitmap->isBottomUp(), bitmap->width(),
                           bitmap->height());
            bitmap->unlock();
        }
    }
    return 1;
}

} // namespace coreplayer
