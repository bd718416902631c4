/*
 * Reads the Sorenson H.263 picture header field by field, most significant bit first. The fields
 * have no byte alignment, so each read depends on the ones before it, and even unused fields must
 * be consumed. The caller's header is written only after the last check, so a refused packet
 * leaves it untouched.
 */
#include "player/media/video/H263PictureHeader.h"

#include "player/media/video/SorensonKit.h"

namespace coreplayer {

namespace {

class MsbBitReader {
public:
    // The length is widened before the multiplication so that the bit count cannot overflow 32
    // bits.
    MsbBitReader(const uint8_t* data, int32_t length) : m_data(data), m_bits(static_cast<int64_t>(length) * 8) {}

    int64_t remaining() const { return m_bits - m_position; }
    // 0 past the end; callers check remaining() where it matters.
    uint32_t read(int32_t count) {
        uint32_t value = 0;
        for (int32_t i = 0; i < count; ++i) {
            value <<= 1;
            if (m_position < m_bits)
                value |= (m_data[m_position >> 3] >> (7 - (m_position & 7))) & 1u;
            ++m_position;
        }
        return value;
    }

private:
    const uint8_t* m_data;
    int64_t m_bits;
    int64_t m_position = 0;
};

struct PictureSize {
    int32_t width;
    int32_t height;
};

// Indexed by size code minus 2, so code 2 is 352 x 288 and code 6 is 160 x 120.
constexpr PictureSize kStandardSizes[] = {{352, 288}, {176, 144}, {128, 96}, {320, 240}, {160, 120}};

// Adding 15 and clearing the low four bits rounds up: 120 becomes 128, and 128 stays 128.
int32_t macroblockAligned(int32_t size) {
    return (size + 15) & ~15;
}

} // namespace

int32_t parseH263PictureHeader(const uint8_t* data, int32_t length, H263PictureHeader& header) {
    MsbBitReader bits(data, length > 0 ? length : 0);
    // The start code is sixteen 0 bits and a 1.
    if (bits.remaining() <= 16 || bits.read(17) != 1)
        return kSorensonBadHeader;
    if (bits.read(5) > 1)
        return kSorensonBadHeader;
    bits.read(8);
    const uint32_t sizeCode = bits.read(3);
    int32_t width = 0;
    int32_t height = 0;
    if (sizeCode <= 1) {
        const int32_t fieldBits = sizeCode == 0 ? 8 : 16;
        width = static_cast<int32_t>(bits.read(fieldBits));
        height = static_cast<int32_t>(bits.read(fieldBits));
        // A packet that ends before its size code reads as code 0 with width 0, and is refused
        // here.
        if (width == 0 || height == 0)
            return kSorensonBadHeader;
    } else if (sizeCode == 7) {
        return kSorensonBadHeader;
    } else {
        width = kStandardSizes[sizeCode - 2].width;
        height = kStandardSizes[sizeCode - 2].height;
    }
    header.pictureType = static_cast<int32_t>(bits.read(2));
    bits.read(1);
    bits.read(5);
    // Each 1 bit announces one more byte of extra information; a 0 bit or the end of the data
    // stops the loop.
    while (bits.remaining() > 0 && bits.read(1) == 1)
        bits.read(8);
    header.width = width;
    header.height = height;
    header.codedWidth = macroblockAligned(width);
    header.codedHeight = macroblockAligned(height);
    return kSorensonOk;
}

} // namespace coreplayer
