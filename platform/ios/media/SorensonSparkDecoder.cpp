/*
 * Decodes Sorenson H.263 pictures of one fixed size through a libavcodec session. decode reads the
 * picture header first, and only data of the expected size goes on to the session. The resulting
 * frame is kept by pointer for picture to expose as planes.
 */
#include "platform/ios/media/SorensonSparkDecoder.h"

#include <new>

#include "platform/ios/media/AvCodecLibrary.h"
#include "player/media/video/H263PictureHeader.h"

namespace coreplayer {

namespace {
// Damaged data: libavcodec refused the picture or gave none.
constexpr int32_t kDecodeFailed = 1;
} // namespace

// Gives null both when memory runs out and when the session does not open, so a caller never holds
// a decoder without a codec context.
SorensonSparkDecoder* SorensonSparkDecoder::create(int32_t width, int32_t height) {
    auto* decoder = new (std::nothrow) SorensonSparkDecoder(width, height);
    if (decoder && !decoder->open()) {
        delete decoder;
        return nullptr;
    }
    return decoder;
}

bool SorensonSparkDecoder::open() {
    return m_session.open(AV_CODEC_ID_FLV1, [this](AVCodecContext& context, const AvCodecLibrary&) {
        context.width = m_width;
        context.height = m_height;
        // One thread, because libavcodec's frame threading would delay output while decode expects
        // the picture right after its data.
        context.thread_count = 1;
        return true;
    });
}

int32_t SorensonSparkDecoder::decode(const uint8_t* data, int32_t length) {
    H263PictureHeader header;
    const int32_t parsed = parseH263PictureHeader(data, length, header);
    if (parsed != kSorensonOk)
        return parsed;
    // Checked before sending, so the caller learns of a new size without the session having seen
    // the data.
    if (header.width != m_width || header.height != m_height)
        return kSorensonSizeChanged;
    if (!m_session.send(data, length))
        return kDecodeFailed;
    const AVFrame* frame = m_session.receive();
    m_picture = frame && frame->format == AV_PIX_FMT_YUV420P ? frame : nullptr;
    return m_picture ? kSorensonOk : kDecodeFailed;
}

bool SorensonSparkDecoder::picture(YuvPlanes& planes) const {
    if (!m_picture)
        return false;
    // The planes point into the session's frame and are not copied. One stride serves both chroma
    // planes.
    planes.y = m_picture->data[0];
    planes.u = m_picture->data[1];
    planes.v = m_picture->data[2];
    planes.a = nullptr;
    planes.yStride = m_picture->linesize[0];
    planes.uvStride = m_picture->linesize[1];
    planes.aStride = 0;
    return true;
}

bool SorensonSparkDecoder::setDeblocking(int32_t level) {
    if (level < 0 || level > 2)
        return false;
    // libavcodec deblocks as each picture's flag says; level 1 turns it off.
    m_session.context()->skip_loop_filter = level == 1 ? AVDISCARD_ALL : AVDISCARD_DEFAULT;
    return true;
}

} // namespace coreplayer
