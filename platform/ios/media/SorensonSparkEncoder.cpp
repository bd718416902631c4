/*
 * Encodes RGB camera pictures as Sorenson H.263, one packet for each successful call. open fixes
 * the size and sets up the libavcodec context, frame and packet; encode then converts the pixels
 * into that frame, picks a quantiser, measures how much stayed the same and collects the packet.
 * Two things carry over between calls: the previous frame's luma, for the measurement, and the
 * aimed quantiser, for the next size-driven frame.
 */
#include "platform/ios/media/SorensonSparkEncoder.h"

#include "platform/ios/media/AvCodecLibrary.h"

#include "player/media/video/yuv/RgbToYuv.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace coreplayer {

namespace {

// A block whose luma moved less than this on average counts as unchanged.
constexpr int32_t kUnchangedLumaStep = 3;
constexpr int32_t kBlockSide = 16;

} // namespace

SorensonSparkEncoder::~SorensonSparkEncoder()
{
    close();
}

void SorensonSparkEncoder::close()
{
    AvCodecLibrary::freeCodecState(m_context, m_frame, m_packet);
}

// A failure partway keeps what was already allocated in the members, and the destructor frees it.
bool SorensonSparkEncoder::open(int32_t width, int32_t height)
{
    const AvCodecLibrary* av = AvCodecLibrary::get();
    if (!av || width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return false;
    const AVCodec* codec = av->findEncoder(AV_CODEC_ID_FLV1);
    if (!codec)
        return false;
    m_width = width;
    m_height = height;
    m_context = av->allocContext(codec);
    m_frame = av->frameAlloc();
    m_packet = av->packetAlloc();
    if (!m_context || !m_frame || !m_packet)
        return false;
    // 4:2:0 planes need an even size; the padding repeats the edge.
    m_context->width = (width + 1) & ~1;
    // Rounds up to even: 175 becomes 176 and 176 stays. m_width and m_height keep the true size
    // for reading the source.
    m_context->height = (height + 1) & ~1;
    m_context->pix_fmt = AV_PIX_FMT_YUV420P;
    m_context->time_base = AVRational{1, 1000};
    // Key frames are the camera's to choose; the encoder's own come at the
    // longest interval it allows.
    m_context->gop_size = 600;
    // B-frames would hold packets back, while encode asks for its packet straight after sending
    // the frame.
    m_context->max_b_frames = 0;
    // Makes the encoder follow the quality set on each frame instead of steering by bit rate.
    m_context->flags |= AV_CODEC_FLAG_QSCALE;
    m_context->global_quality = FF_QP2LAMBDA * kDefaultQuantiser;
    if (av->open(m_context, codec, nullptr) < 0)
        return false;
    m_frame->format = AV_PIX_FMT_YUV420P;
    m_frame->width = m_context->width;
    m_frame->height = m_context->height;
    return av->frameGetBuffer(m_frame, 0) >= 0;
}

// A straight line in integers: quality 1 gives 31, quality 50 gives 31 - 49 * 29 / 99 = 17, and
// quality 100 gives 2. Values outside 1 to 100 are clamped first.
int32_t SorensonSparkEncoder::quantiserForQuality(int32_t quality)
{
    quality = std::clamp(quality, 1, 100);
    return kMaxQuantiser - (quality - 1) * (kMaxQuantiser - kMinQuantiser) / 99;
}

// Returns the percentage of blocks whose luma hardly moved, and stores the current luma for the
// next call. The first call has nothing to compare with and returns 0.
int32_t SorensonSparkEncoder::measureUnchanged()
{
    const int32_t width = m_frame->width;
    const int32_t height = m_frame->height;
    const int32_t stride = m_frame->linesize[0];
    const uint8_t* luma = m_frame->data[0];
    const bool first = m_previousLuma.empty();
    if (first)
        m_previousLuma.resize(size_t(width) * size_t(height));
    int32_t blocks = 0;
    int32_t unchanged = 0;
    for (int32_t by = 0; by < height; by += kBlockSide) {
        for (int32_t bx = 0; bx < width; bx += kBlockSide) {
            int64_t difference = 0;
            int32_t samples = 0;
            // Blocks at the right and bottom edges are cut to the picture. With a height of 120
            // the last row of blocks starts at 112 and is 8 lines high.
            for (int32_t y = by; y < std::min(by + kBlockSide, height); ++y) {
                for (int32_t x = bx; x < std::min(bx + kBlockSide, width); ++x) {
                    difference += std::abs(int32_t(luma[size_t(y) * size_t(stride) + size_t(x)])
                                           - int32_t(m_previousLuma[size_t(y) * size_t(width) + size_t(x)]));
                    ++samples;
                }
            }
            ++blocks;
            // Compares sums to avoid a division: a full block of 256 samples must differ by less
            // than 768 in total, and a cut block of 128 by less than 384.
            if (!first && difference < int64_t(samples) * kUnchangedLumaStep)
                ++unchanged;
        }
    }
    // Copied line by line, because the frame's lines may be padded to its stride while the stored
    // luma is packed at the width.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(&m_previousLuma[size_t(y) * size_t(width)], luma + size_t(y) * size_t(stride), size_t(width));
    // Rounded down, so 299 unchanged blocks of 300 give 99, and 100 means that every block stayed.
    return blocks ? unchanged * 100 / blocks : 0;
}

SorensonEncodeOutput SorensonSparkEncoder::encode(const SorensonEncodeInput& input, uint8_t* output, size_t capacity)
{
    SorensonEncodeOutput result;
    const AvCodecLibrary* av = AvCodecLibrary::get();
    // The encoder may still refer to the last frame's buffer. Making the frame writable can give
    // it new memory, so its plane pointers are read only after this.
    if (!av || !m_context || !input.pixels || av->frameMakeWritable(m_frame) < 0)
        return result;
    RgbSource source;
    source.bytesPerPixel = input.bytesPerPixel;
    source.width = m_width;
    source.height = m_height;
    source.bottomUp = input.bottomUp ? 1 : 0;
    source.rowBytes = input.stride;
    source.base = input.pixels;
    YuvPlaneTargets planes;
    planes.y = m_frame->data[0];
    planes.u = m_frame->data[1];
    planes.v = m_frame->data[2];
    planes.yStride = m_frame->linesize[0];
    planes.uvStride = m_frame->linesize[1];
    // Reads the true picture size and fills the even frame size.
    convertRgbToYuv420(source, m_frame->width, m_frame->height, planes);

    // A quality setting wins over a target size; with neither, the default applies.
    int32_t quantiser = kDefaultQuantiser;
    if (input.quality > 0)
        quantiser = quantiserForQuality(input.quality);
    else if (input.targetSize > 0)
        quantiser = m_aimedQuantiser;
    m_frame->pict_type = input.keyFrame ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    m_frame->quality = FF_QP2LAMBDA * quantiser;
    // Counts calls, not time, which gives the encoder a rising timestamp for every frame.
    m_frame->pts = m_pts++;
    result.unchanged = measureUnchanged();
    if (av->sendFrame(m_context, m_frame) < 0 || av->receivePacket(m_context, m_packet) < 0)
        return result;
    // A packet larger than the caller's buffer is not copied, and the result stays marked as not
    // encoded.
    if (m_packet->size > 0 && size_t(m_packet->size) <= capacity) {
        std::memcpy(output, m_packet->data, size_t(m_packet->size));
        result.encoded = true;
        result.length = m_packet->size;
        result.frameType = (m_packet->flags & AV_PKT_FLAG_KEY) ? kSorensonKeyFrame : kSorensonInterFrame;
    }
    av->packetUnref(m_packet);
    // A step at a time towards the target: coarser after a frame over it,
    // finer after one well under it.
    if (result.encoded && input.quality <= 0 && input.targetSize > 0) {
        // With a target of 4000 bytes, a frame over 4000 raises the quantiser by one, a frame
        // under 3000 lowers it by one, and sizes between leave it alone, which keeps it from
        // swinging on small changes.
        if (result.length > input.targetSize)
            m_aimedQuantiser = std::min(m_aimedQuantiser + 1, kMaxQuantiser);
        else if (result.length < input.targetSize * 3 / 4)
            m_aimedQuantiser = std::max(m_aimedQuantiser - 1, kMinQuantiser);
    }
    return result;
}

} // namespace coreplayer
