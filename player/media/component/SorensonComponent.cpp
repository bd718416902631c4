/*
 * Messages and embedded frames both reach decode, which parses the picture header, prepares an
 * output of that size and lets decodePicture run the kit. The kit writes either into the locked
 * bitmap or only into its own frame, whose planes uploadCurrentFrame then passes to a surface or
 * plane. The kit's decoder is made for one size, so decode may replace m_frame midway and run the
 * same picture again. m_frame can also become null, and every use has to allow for that.
 */
#include "player/media/component/SorensonComponent.h"

#include "player/media/StreamSample.h"
#include "player/media/video/SorensonFrame.h"
#include "player/media/video/SorensonKit.h"
#include "player/media/video/BitmapDestination.h"
#include "player/media/video/VideoSize.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer {

namespace {

constexpr int32_t kFirstWidth = 320;
constexpr int32_t kFirstHeight = 240;

} // namespace

SorensonComponent::SorensonComponent(CorePlayer* player) : MediaComponent(player) {
    if (TVgc::GCHeap* heap = TVgc::GCHeap::instance())
        heap->addOOMListener(this);
    // The shared tables are taken before the first decoder is created, and the destructor gives
    // them back after the decoder is gone.
    if (SorensonKit* kit = SorensonKit::current())
        kit->acquireSharedTables();
    // 320 x 240 is only a first guess; decode replaces the decoder when a picture turns out to
    // have another size.
    m_frame = SorensonFrame::create(kFirstWidth, kFirstHeight);
    setColorMatrix(0, false);
}

SorensonComponent::~SorensonComponent() {
    // The decoder goes before the tables it was created under, the reverse of the constructor's
    // order.
    SorensonFrame::destroy(m_frame);
    if (SorensonKit* kit = SorensonKit::current())
        kit->releaseSharedTables();
    if (TVgc::GCHeap* heap = TVgc::GCHeap::instance())
        heap->removeOOMListener(this);
}

void SorensonComponent::memoryStatusChange(uint32_t, uint32_t to) {
    // Other memory states are ignored; the shared buffers are kept until the heap reports an
    // abort.
    if (to == TVgc::kMemoryAbort)
        releaseAllSorensonSharedBuffers();
}

SoftwareVideoFrame* SorensonComponent::softwareDecoder() { return m_frame; }

bool SorensonComponent::getInfo(std::string& text) const {
    text = "Software,Sorenson,Sorenson,,";
    return true;
}

bool SorensonComponent::isKeyFrame(VideoDisplay*, const uint8_t* data, int32_t length) {
    if (!m_frame)
        return true;
    H263PictureHeader header;
    // A header that does not parse is no key frame; picture type 0 is the intra picture.
    return m_frame->parseHeader(data, length, header) == kSorensonOk && header.pictureType == 0;
}

bool SorensonComponent::decodeMessage(VideoDisplay* display, const StreamSample& message, bool allowAccelerated,
                                      bool decodeOnly) {
    const int32_t size = message.payloadSize();
    // A first byte of 15 or less has a frame type of 0 in its upper four bits, so 0x02 is refused
    // and 0x12 goes on.
    if (size < 1 || message.payload()[0] <= 15)
        return false;
    return decode(display, message.payload() + 1, size - 1, allowAccelerated, decodeOnly);
}

bool SorensonComponent::decodeFrame(VideoDisplay* display, const uint8_t* data, int32_t length) {
    return decode(display, data, length, true, false);
}

bool SorensonComponent::decode(VideoDisplay* display, const uint8_t* data, int32_t length, bool allowAccelerated,
                               bool decodeOnly) {
    if (!m_frame || !data)
        return false;
    // The option is set again for each picture, since the display's deblocking value may differ
    // from the last call's.
    if (display && m_frame->setOption(kSorensonDeblockingOption, sorensonDeblockingLevel(display->deblocking())) !=
                       kSorensonOk)
        return false;
    // Two attempts are enough for a size change: a 640 x 480 picture meeting the 320 x 240 decoder
    // gets kSorensonSizeChanged, a 640 x 480 decoder is created, and the second attempt decodes
    // the same data. A second size change fails the picture instead of looping.
    for (int32_t attempt = 0; attempt < 2; ++attempt) {
        H263PictureHeader header;
        if (m_frame->parseHeader(data, length, header) != kSorensonOk)
            return false;
        // The decoders' own cap, checked before a bitmap of the size is made.
        if (!acceptableVideoSize(header.width, header.height)) {
            // After this, decode refuses further pictures and isKeyFrame answers true, as m_frame
            // is null.
            SorensonFrame::destroy(m_frame);
            m_frame = nullptr;
            return false;
        }
        if (display)
            prepareOutput(display, header.width, header.height,
                          acceleratedOutput(display, header.width, header.height, allowAccelerated), false, bmArgb32);
        const int32_t result = decodePicture(display, data, length, decodeOnly);
        if (result == kSorensonOk)
            break;
        if (result != kSorensonSizeChanged || attempt == 1)
            return false;
        SorensonFrame::destroy(m_frame);
        m_frame = SorensonFrame::create(header.width, header.height);
        if (!m_frame)
            return false;
        // The replacement decoder has not been given the display's deblocking option, so it is set
        // before the retry.
        if (display)
            m_frame->setOption(kSorensonDeblockingOption, sorensonDeblockingLevel(display->deblocking()));
    }
    if (!decodeOnly && display && display->bitmap())
        uploadCurrentFrame(display->bitmap()->height());
    countDecodedFrame();
    return true;
}

int32_t SorensonComponent::decodePicture(VideoDisplay* display, const uint8_t* data, int32_t length,
                                         bool decodeOnly) {
    SBitmapCore* bitmap = display ? display->bitmap() : nullptr;
    // With a surface or plane in use, or nothing to paint, the kit decodes without a destination:
    // the frame still advances, so later pictures have their reference.
    if (!bitmap || decodeOnly || bitmap->format() != bmArgb32 || currentPlatformSurface() || currentPlane())
        return m_frame->decode(data, length, nullptr);
    bitmap->lockBits(true);
    const PixelDestination destination = bitmapDestination(*bitmap);
    // Without a base address the picture is still decoded, just not written to the bitmap.
    const int32_t result = m_frame->decode(data, length, destination.base ? &destination : nullptr);
    markWholeBitmapChanged(*bitmap);
    bitmap->unlockBits();
    return result;
}

void SorensonComponent::uploadCurrentFrame(int32_t bitmapHeight) {
    VideoUploadTarget* target = uploadTarget();
    if (target && uploadFrame(*target, bitmapHeight))
        planeTookFrame();
}

VideoSurface* SorensonComponent::platformSurface(VideoDisplay* display) { return refreshSurface(display, false, false); }

VideoSurface* SorensonComponent::gpuSurface(VideoDisplay* display) { return refreshSurface(display, true, false); }

void SorensonComponent::fallBackToBitmap(VideoDisplay* display) {
    // The base class falls back first; the output is then prepared at the bitmap's present size,
    // and this component becomes the source of its pixels.
    MediaComponent::fallBackToBitmap(display);
    if (!display || !display->bitmap())
        return;
    SBitmapCore& bitmap = *display->bitmap();
    prepareOutput(display, bitmap.width(), bitmap.height(), true, false, bmArgb32);
    bitmap.setPixelSource(this);
}

} // namespace coreplayer
