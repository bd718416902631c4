/*
 * Decodes VP6 messages, with a second kit decoder for the alpha picture where the codec has one.
 * decodeFrame reads the packet header, decodes alpha first and the main picture after it, then
 * sends the result, cut to the display size, to the sink. Key frames set that size and the frames
 * between them reuse it. Both kit decoders are made on first use and live until destruction.
 */
#include "player/media/video/Vp6VideoDecoder.h"

#include "player/media/StreamSample.h"
#include "player/media/video/VideoFrameOutput.h"
#include "player/media/video/Vp6Kit.h"

namespace coreplayer {

namespace {

// The alpha packet's offset field and the bytes before the main picture.
constexpr int32_t kAlphaHeaderBytes = 3;
// The VIDEODATA byte and the adjustment byte.
constexpr int32_t kPacketHeaderBytes = 2;

// VP6 leaves the top bit clear on key frames: 0x78 is one, 0xF8 is not.
bool isKeyFrame(uint8_t firstPictureByte) {
    return (firstPictureByte & 0x80) == 0;
}

} // namespace

Vp6VideoDecoder::~Vp6VideoDecoder() {
    delete m_main;
    delete m_alpha;
}

Vp6KitDecoder* Vp6VideoDecoder::createKitDecoder() {
    Vp6Kit* kit = Vp6Kit::current();
    return kit ? kit->createDecoder() : nullptr;
}

int32_t Vp6VideoDecoder::getComponentInfo(std::string& info) {
    info = "Software,VP6,On2,,";
    return 1;
}

int32_t Vp6VideoDecoder::prepare() {
    if (m_format.codecId != kVideoCodecVp6 && m_format.codecId != kVideoCodecVp6Alpha)
        return 0;
    m_hasAlpha = m_format.codecId == kVideoCodecVp6Alpha;
    return 1;
}

bool Vp6VideoDecoder::readDisplaySize(Vp6KitDecoder& decoder, const uint8_t* data, int32_t length) {
    int32_t width = 0;
    int32_t height = 0;
    if (!decoder.codedSize(data, length, width, height))
        return false;
    // The cuts come from the adjustment byte's two nibbles: 0x48 takes 4 columns and 8 rows off,
    // so a coded 320 by 240 is shown as 316 by 232.
    m_displayWidth = width - m_horizontalCut;
    m_displayHeight = height - m_verticalCut;
    return true;
}

bool Vp6VideoDecoder::decodeAlpha(const uint8_t* bytes, int32_t alphaOffset, int32_t available) {
    if (!m_alpha)
        m_alpha = createKitDecoder();
    if (!m_alpha)
        return false;
    m_alpha->setPostProcessing(deblockingSetting());
    // The alpha data follows the main picture. With an offset of 1000 it starts at byte 1005, and
    // a payload of 1505 bytes, 1503 of them available, leaves it 500.
    const uint8_t* alphaData = bytes + kPacketHeaderBytes + kAlphaHeaderBytes + alphaOffset;
    const int32_t alphaLength = available - kAlphaHeaderBytes - alphaOffset;
    if (isKeyFrame(bytes[kPacketHeaderBytes + kAlphaHeaderBytes]) &&
        !readDisplaySize(*m_alpha, alphaData, alphaLength))
        return false;
    return m_alpha->decode(alphaData, alphaLength) && m_alpha->outputPicture(m_displayWidth, m_displayHeight);
}

int32_t Vp6VideoDecoder::decodeFrame(const StreamSample& message, VideoFrameRecord& output) {
    const uint8_t* bytes = message.payload();
    const int32_t available = message.payloadSize() - kPacketHeaderBytes;
    if (available < 0)
        return 0;
    // Read from each packet, but applied only when a key frame sets the display size.
    m_horizontalCut = bytes[1] >> 4;
    m_verticalCut = bytes[1] & 0x0F;
    int32_t alphaOffset = 0;
    int32_t header = 0;
    if (m_hasAlpha) {
        if (available < kAlphaHeaderBytes)
            return 0;
        // A 24-bit big-endian number counted from the end of this field: bytes 00 03 E8 give 1000.
        // It is also the main picture's length.
        alphaOffset = bytes[2] << 16 | bytes[3] << 8 | bytes[4];
        header = kAlphaHeaderBytes;
        // The main picture's first byte is read even when its length is 0.
        if (available < alphaOffset + header || available == header || !decodeAlpha(bytes, alphaOffset, available))
            return 0;
    }
    // Without alpha this refuses a payload of just the two header bytes, so the key-frame test
    // below has a byte to read.
    if (available < alphaOffset + header || available == header)
        return 0;
    if (!m_main) {
        m_main = createKitDecoder();
        if (!m_main)
            return 0;
        m_main->setPostProcessing(-1);
    }
    // Repeated for each message because setFlags may have changed the setting.
    m_main->setPostProcessing(deblockingSetting());
    const uint8_t* picture = bytes + kPacketHeaderBytes + header;
    if (isKeyFrame(picture[0]) && !readDisplaySize(*m_main, picture + alphaOffset, available - alphaOffset - header))
        return 0;
    // m_alpha is not null here: decodeAlpha has succeeded for this same packet, so its picture is
    // ready to join the main one.
    if (m_hasAlpha)
        m_main->attachAlpha(m_alpha);
    const int32_t pictureLength = m_hasAlpha ? alphaOffset : available - header;
    if (!m_main->decode(picture, pictureLength))
        return 0;
    const DecodedPicture* decoded = m_main->outputPicture(m_displayWidth, m_displayHeight);
    // The skip time is checked only after decoding, because frames between key frames build on
    // earlier pictures. The size test also stops cuts that leave no columns or rows.
    if (!decoded || m_displayWidth <= 0 || m_displayHeight <= 0 || !handsOut(message.timestamp()) || !m_format.sink)
        return 0;
    output.timestamp = message.timestamp();
    outputVideoFrame(output, *decoded, *m_format.sink, m_displayWidth, m_displayHeight, true);
    output.width = m_displayWidth;
    output.height = m_displayHeight;
    return 1;
}

} // namespace coreplayer
