/*
 * Messages and embedded frames differ in where the displayed size comes from: messages carry
 * adjustments that are taken off the coded size, while embedded frames use the character's size
 * and set both adjustments to -1. Both then go through decode, which handles the alpha frame
 * before the main one, settles the size, prepares the output and decodes. takePicture moves the
 * result into m_frame, the one source for painting the bitmap and for uploads. The displayed size
 * is kept between calls, because only key frames renew it.
 */
#include "player/media/component/Vp6Component.h"

#include "player/media/StreamSample.h"
#include "player/media/video/BitmapDestination.h"
#include "player/media/video/VideoSize.h"
#include "player/media/video/Vp6Kit.h"
#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {

namespace {

// The big-endian length of the main frame before a frame with alpha.
constexpr int32_t kAlphaOffsetBytes = 3;
constexpr int32_t kTwipsPerPixel = 20;

bool keyFrameByte(uint8_t first) { return (first & 0x80) == 0; }

Vp6KitDecoder* createKitDecoder() {
    Vp6Kit* kit = Vp6Kit::current();
    return kit ? kit->createDecoder() : nullptr;
}

} // namespace

Vp6Component::Vp6Component(CorePlayer* player) : MediaComponent(player) {}

Vp6Component::~Vp6Component() {
    // The main decoder goes first, as it may still have the alpha decoder attached.
    delete m_main;
    delete m_alpha;
}

int32_t Vp6Component::codecId(int32_t index) const {
    switch (index) {
    case 0: return 4;
    case 1: return 5;
    default: return -1;
    }
}

SoftwareVideoFrame* Vp6Component::softwareDecoder() { return m_main ? &m_frame : nullptr; }

bool Vp6Component::getInfo(std::string& text) const {
    text = "Software,VP6,On2,,";
    return true;
}

bool Vp6Component::isKeyFrame(VideoDisplay* display, const uint8_t* data, int32_t length) {
    // For codec 5 the main frame starts behind the 3-byte offset, so the byte tested is data[3],
    // not data[0].
    const int32_t at = display && display->codecId() == 5 ? kAlphaOffsetBytes : 0;
    return data && length > at && keyFrameByte(data[at]);
}

bool Vp6Component::decodeMessage(VideoDisplay* display, const StreamSample& message, bool allowAccelerated,
                                 bool decodeOnly) {
    const uint8_t* payload = message.payload();
    const int32_t size = message.payloadSize();
    // Bit 0x20 of the kind is masked out, so video messages with or without it are taken. Both
    // header bytes must be there, and a frame type of 0 is refused.
    if ((message.kind() & ~0x20) != kMediaVideo || size < 2 || payload[0] <= 15)
        return false;
    // The upper four bits cut the width and the lower four the height: 0x08 on a coded 640 x 368
    // picture gives 640 x 360.
    m_horizontalAdjustment = payload[1] >> 4;
    m_verticalAdjustment = payload[1] & 0x0F;
    return decode(display, payload + 2, size - 2, (payload[0] & 0x0F) == 5, allowAccelerated, decodeOnly);
}

bool Vp6Component::decodeFrame(VideoDisplay* display, const uint8_t* data, int32_t length) {
    if (display) {
        // Twips become whole pixels, so 6400 gives 320; without a display the last size stays.
        m_displayedWidth = display->widthTwips() / kTwipsPerPixel;
        m_displayedHeight = display->heightTwips() / kTwipsPerPixel;
    }
    // Negative values make adjusts() false, so the character's size is not overwritten by the
    // coded one.
    m_horizontalAdjustment = -1;
    m_verticalAdjustment = -1;
    return decode(display, data, length, display && display->codecId() == 5, true, false);
}

bool Vp6Component::readDisplayedSize(Vp6KitDecoder& decoder, const uint8_t* data, int32_t length) {
    int32_t width = 0;
    int32_t height = 0;
    if (!decoder.codedSize(data, length, width, height))
        return false;
    m_displayedWidth = width - m_horizontalAdjustment;
    m_displayedHeight = height - m_verticalAdjustment;
    return true;
}

bool Vp6Component::decodeAlphaFrame(VideoDisplay* display, const uint8_t* frame, int32_t length, bool mainIsKey) {
    // The alpha decoder is made when the first frame with alpha arrives and kept while such frames
    // follow, since its later frames build on earlier ones.
    if (!m_alpha) {
        m_alpha = createKitDecoder();
        if (!m_alpha)
            return false;
        if (display)
            m_alpha->setPostProcessing(display->deblocking());
    }
    // The key test is made on the main frame, whose first byte the caller has looked at.
    if (adjusts() && mainIsKey && !readDisplayedSize(*m_alpha, frame, length))
        return false;
    return m_alpha->decode(frame, length);
}

bool Vp6Component::ensureMainDecoder(VideoDisplay* display) {
    if (!m_main) {
        m_main = createKitDecoder();
        if (!m_main)
            return false;
        m_main->setPostProcessing(-1);
        setColorMatrix(0, false);
    }
    // Post-processing is set on each call, so the display's value replaces the -1 given at
    // creation.
    if (display)
        m_main->setPostProcessing(display->deblocking());
    return true;
}

bool Vp6Component::decode(VideoDisplay* display, const uint8_t* data, int32_t length, bool alpha,
                          bool allowAccelerated, bool decodeOnly) {
    if (!data || length < 1)
        return false;
    const uint8_t* mainFrame = data;
    int32_t mainLength = length;
    const uint8_t* alphaFrame = nullptr;
    int32_t alphaLength = 0;
    if (alpha) {
        if (length <= kAlphaOffsetBytes)
            return false;
        // With 100 bytes and an offset of 60, the main frame is bytes 3 to 62 and the alpha frame
        // the 37 bytes from 63 on.
        const int32_t offset = data[0] << 16 | data[1] << 8 | data[2];
        // The main frame and at least its first byte lie inside the data.
        if (static_cast<int64_t>(offset) + kAlphaOffsetBytes > length)
            return false;
        mainFrame = data + kAlphaOffsetBytes;
        mainLength = offset;
        alphaFrame = mainFrame + offset;
        alphaLength = length - kAlphaOffsetBytes - offset;
        if (!decodeAlphaFrame(display, alphaFrame, alphaLength, keyFrameByte(mainFrame[0])))
            return false;
    } else if (m_alpha) {
        // A frame without alpha ends the alpha sequence; m_alpha being set also tells the surface
        // methods that alpha is wanted.
        delete m_alpha;
        m_alpha = nullptr;
    }
    if (!ensureMainDecoder(display))
        return false;
    // Frames between key frames skip this and reuse the size of the last key frame.
    if (adjusts() && keyFrameByte(mainFrame[0]) &&
        !readDisplayedSize(*m_main, alpha ? alphaFrame : mainFrame, alpha ? alphaLength : mainLength))
        return false;
    // The decoders' own cap, checked before a bitmap of the size is made.
    if (!acceptableVideoSize(m_displayedWidth, m_displayedHeight))
        return false;
    if (display)
        prepareOutput(display, m_displayedWidth, m_displayedHeight,
                      acceleratedOutput(display, m_displayedWidth, m_displayedHeight, allowAccelerated), alpha,
                      bmArgb32);
    // Frames with alpha are never shown on a plane.
    if (alpha && currentPlane())
        deleteCurrentPlane();
    // The alpha decoder is attached before the main frame is decoded, and null is attached when
    // this frame has no alpha.
    m_main->attachAlpha(alpha ? m_alpha : nullptr);
    VideoUploadTarget* target = decodeOnly ? nullptr : uploadTarget();
    SBitmapCore* bitmap = display ? display->bitmap() : nullptr;
    // Decoding comes before the decode-only choice takes effect, so skipped pictures still serve
    // as references.
    if (!m_main->decode(mainFrame, mainLength) || !takePicture())
        return false;
    // The bitmap is painted only when there is no upload target. A platform bitmap without a
    // target gets nothing here, yet the picture still counts as decoded.
    if (bitmap && !target && bitmap->format() != bmPlatform32 && !decodeOnly)
        renderIntoBitmap(*bitmap);
    else if (target && uploadFrame(*target, bitmap ? bitmap->height() : m_displayedHeight))
        planeTookFrame();
    countDecodedFrame();
    return true;
}

bool Vp6Component::takePicture() {
    // The picture is asked for at the displayed size, so the adjustments take effect here.
    const DecodedPicture* picture = m_main->outputPicture(m_displayedWidth, m_displayedHeight);
    if (!picture)
        return false;
    m_frame.showPicture(*picture);
    return m_frame.hasPicture();
}

void Vp6Component::renderIntoBitmap(SBitmapCore& bitmap) {
    if (bitmap.format() != bmArgb32)
        return;
    bitmap.lockBits(true);
    const PixelDestination destination = bitmapDestination(bitmap);
    // Without a base address nothing is converted or marked changed, but the bits are still
    // unlocked.
    if (destination.base) {
        m_frame.convertPicture(destination);
        markWholeBitmapChanged(bitmap);
    }
    bitmap.unlockBits();
}

VideoSurface* Vp6Component::platformSurface(VideoDisplay* display) {
    return refreshSurface(display, false, m_alpha != nullptr);
}

VideoSurface* Vp6Component::gpuSurface(VideoDisplay* display) { return refreshSurface(display, true, m_alpha != nullptr); }

void Vp6Component::fallBackToBitmap(VideoDisplay* display) {
    MediaComponent::fallBackToBitmap(display);
    if (!display || !display->bitmap())
        return;
    SBitmapCore& bitmap = *display->bitmap();
    prepareOutput(display, bitmap.width(), bitmap.height(), true, m_alpha != nullptr, bmArgb32);
    // The main decoder is given the present alpha decoder, or null, to match the alpha flag used
    // for the output.
    if (m_main)
        m_main->attachAlpha(m_alpha);
    if (bitmap.format() == bmPlatform32) {
        bitmap.setPixelSource(this);
        return;
    }
    // A bitmap of its own pixels is painted, not sourced; it may have held
    // the last reference to this component.
    SelfHold hold(*this);
    if (bitmap.pixelSource() == this)
        bitmap.setPixelSource(nullptr);
    // Painting the last picture now shows it without waiting for another frame.
    if (m_frame.hasPicture())
        renderIntoBitmap(bitmap);
}

} // namespace coreplayer
