/*
 * Decodes a stream's Sorenson messages through one SorensonFrame, which prepare makes from the
 * format record and decodePicture replaces when a picture has another size. Decoded pictures go to
 * the sink through outputVideoFrame. The codec lock is held only while the kit's shared tables are
 * acquired or released, and a memory abort gives up the kit's shared buffers.
 */
#include "player/media/video/SorensonVideoDecoder.h"

#include "player/core/util/ScopedLock.h"
#include "player/media/StreamSample.h"
#include "player/media/video/SorensonFrame.h"
#include "player/media/video/SorensonKit.h"
#include "player/media/video/VideoFrameOutput.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer {

namespace {

constexpr int32_t kDefaultWidth = 320;
constexpr int32_t kDefaultHeight = 240;

} // namespace

SorensonVideoDecoder::SorensonVideoDecoder(TVgc::PlatformCriticalSection& codecLock) : m_codecLock(codecLock) {
    if (TVgc::GCHeap* heap = TVgc::GCHeap::instance())
        heap->addOOMListener(this);
    ScopedLock hold(m_codecLock);
    if (SorensonKit* kit = SorensonKit::current())
        kit->acquireSharedTables();
}

SorensonVideoDecoder::~SorensonVideoDecoder() {
    if (TVgc::GCHeap* heap = TVgc::GCHeap::instance())
        heap->removeOOMListener(this);
    // The frame's kit decoder goes before this object's hold on the shared tables, because
    // decoders use those tables.
    SorensonFrame::destroy(m_frame);
    ScopedLock hold(m_codecLock);
    if (SorensonKit* kit = SorensonKit::current())
        kit->releaseSharedTables();
}

void SorensonVideoDecoder::memoryStatusChange(uint32_t from, uint32_t to) {
    if (to == TVgc::kMemoryAbort)
        releaseAllSorensonSharedBuffers();
}

int32_t SorensonVideoDecoder::getComponentInfo(std::string& info) {
    info = "Software,Sorenson,Sorenson,,";
    return 1;
}

int32_t SorensonVideoDecoder::prepare() {
    if (m_format.codecId != kVideoCodecSorenson)
        return 0;
    // One missing side discards both: 640 by 0 opens as 320 by 240. The first picture then
    // corrects the size through the kSorensonSizeChanged path.
    const bool sized = m_format.width != 0 && m_format.height != 0;
    const int32_t width = sized ? m_format.width : kDefaultWidth;
    const int32_t height = sized ? m_format.height : kDefaultHeight;
    if (!acceptableVideoSize(width, height))
        return 0;
    SorensonFrame::destroy(m_frame);
    m_frame = SorensonFrame::create(width, height);
    return m_frame ? 1 : 0;
}

int32_t SorensonVideoDecoder::decodeFrame(const StreamSample& message, VideoFrameRecord& output) {
    return decodePicture(message, output, true);
}

int32_t SorensonVideoDecoder::decodePicture(const StreamSample& message, VideoFrameRecord& output, bool mayResize) {
    const uint8_t* bytes = message.payload();
    const int32_t length = message.payloadSize();
    // A first byte of 15 or less has an empty high nibble: 0x22 goes on, 0x02 is refused.
    if (length < 1 || bytes[0] <= 15 || !m_frame)
        return 0;
    // Set again for each message, since setFlags can change the setting between two of them. A
    // frame without a kit decoder is turned away here too.
    if (m_frame->setOption(kSorensonDeblockingOption, sorensonDeblockingLevel(deblockingSetting())) != kSorensonOk)
        return 0;
    // A message that gives no header length still has one leading byte before its picture data.
    const int32_t skip = message.headerLength() > 0 ? message.headerLength() : 1;
    if (skip > length)
        return 0;
    const uint8_t* picture = bytes + skip;
    const int32_t pictureLength = length - skip;
    H263PictureHeader header;
    // The header is parsed ahead of the decode because a size change needs its width and height to
    // make the new frame.
    if (m_frame->parseHeader(picture, pictureLength, header) != kSorensonOk)
        return 0;
    const int32_t result = m_frame->decode(picture, pictureLength, nullptr);
    if (result == kSorensonSizeChanged) {
        // The old frame is gone even if no new one follows; later messages then answer 0 until
        // prepare makes another. Passing false for mayResize limits the retry to one, so a kit
        // that keeps reporting a size change cannot cause endless recursion.
        SorensonFrame::destroy(m_frame);
        m_frame = nullptr;
        if (!mayResize || !acceptableVideoSize(header.width, header.height))
            return 0;
        m_frame = SorensonFrame::create(header.width, header.height);
        return m_frame ? decodePicture(message, output, false) : 0;
    }
    if (result != kSorensonOk)
        return 0;
    // Pictures before the skip time are decoded but not shown, since later ones may be predicted
    // from them.
    if (handsOut(message.timestamp()) && m_format.sink) {
        output.timestamp = message.timestamp();
        outputVideoFrame(output, *m_frame, *m_format.sink, m_frame->pictureWidth(), m_frame->pictureHeight(), true);
    }
    return 1;
}

} // namespace coreplayer
