/*
 * Pairs one kit decoder with the picture it last produced. create asks the installed kit for the
 * decoder, decode runs it and passes the resulting planes to showPicture, and convert turns the
 * shown planes into ARGB pixels, whole or one field at a time. The frame owns its decoder and
 * deletes it. The functions at the end give up the kit's shared buffers, which are held apart from
 * any one frame.
 */
#include "player/media/video/SorensonFrame.h"

#include <algorithm>
#include <new>

#include "player/media/video/SorensonKit.h"

namespace coreplayer {

SorensonFrame* SorensonFrame::create(int32_t width, int32_t height) {
    auto* frame = new (std::nothrow) SorensonFrame(width, height);
    if (!frame)
        return nullptr;
    // A missing kit or a failed createDecoder still yields a frame. Callers learn of it from
    // hasDecoder or a kSorensonNoDecoder result, not from a null frame.
    if (SorensonKit* kit = SorensonKit::current())
        frame->m_decoder = kit->createDecoder(width, height);
    return frame;
}

void SorensonFrame::destroy(SorensonFrame* frame) {
    delete frame;
}

SorensonFrame::~SorensonFrame() {
    delete m_decoder;
}

int32_t SorensonFrame::decode(const uint8_t* data, int32_t length, const PixelDestination* destination) {
    if (!m_decoder)
        return kSorensonNoDecoder;
    const int32_t result = m_decoder->decode(data, length);
    if (result != kSorensonOk)
        return result;
    YuvPlanes planes;
    // On a failed decode this point is not reached, so the picture shown before stays current.
    if (m_decoder->picture(planes)) {
        showPicture(planes, pictureWidth(), pictureHeight());
        if (destination)
            convert(destination, 0);
    }
    return result;
}

int32_t SorensonFrame::convert(const PixelDestination* destination, int32_t field) {
    if (!destination || !hasPicture())
        return kSorensonOk;
    if (destination->format != kDestinationArgb32)
        return kSorensonBadDestination;
    YuvPlanes planes = this->planes();
    PixelDestination target = *destination;
    int32_t rows = pictureHeight();
    // A field is read by starting on its first line and doubling each stride. For field 2 of a
    // 240-line picture, line is 1, so reading starts one row down and takes 120 rows, and the
    // target is stepped the same way.
    if (field == 1 || field == 2) {
        const int32_t line = field - 1;
        rows = pictureHeight() / 2;
        planes.y += static_cast<int64_t>(line) * planes.yStride;
        planes.u += static_cast<int64_t>(line) * planes.uvStride;
        planes.v += static_cast<int64_t>(line) * planes.uvStride;
        planes.yStride *= 2;
        planes.uvStride *= 2;
        target.base += static_cast<int64_t>(line) * target.rowBytes;
        target.rowBytes *= 2;
        target.height /= 2;
    }
    // A target too small for the picture is left untouched and still answers kSorensonOk. For a
    // field, both heights are already halved here.
    if (target.width < pictureWidth() || target.height < rows)
        return kSorensonOk;
    convertBand(planes, pictureWidth(), rows, target);
    return kSorensonOk;
}


int32_t SorensonFrame::parseHeader(const uint8_t* data, int32_t length, H263PictureHeader& header) const {
    // The header is parsed before the decoder is looked at, so a bad header's result wins over
    // kSorensonNoDecoder.
    const int32_t result = parseH263PictureHeader(data, length, header);
    if (result != kSorensonOk)
        return result;
    return m_decoder ? kSorensonOk : kSorensonNoDecoder;
}

int32_t SorensonFrame::setOption(int32_t key, int32_t value) {
    if (key != kSorensonDeblockingOption)
        return kSorensonUnknownOption;
    if (!m_decoder)
        return kSorensonNoDecoder;
    return m_decoder->setDeblocking(value) ? kSorensonOk : kSorensonUnknownOption;
}


int32_t releaseSorensonSharedBuffers() {
    SorensonKit* kit = SorensonKit::current();
    return kit ? kit->releaseSharedBuffers() : 0;
}

void releaseAllSorensonSharedBuffers() {
    // Each pass gives up one hold; without a kit the first answer is 0 and the loop ends at once.
    while (releaseSorensonSharedBuffers() > 0) {
    }
}

} // namespace coreplayer
