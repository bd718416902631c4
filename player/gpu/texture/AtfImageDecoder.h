#pragma once

// An ATF file shown as an image ("image/atf"): every level decoded to 32-bit
// pixels and laid out as a preview. Level 0 sits at the top left, level 1
// below it, each further level to the right of the one before. The block
// codes 2-5 are shown three times side by side (their S3TC, PVRTC and ETC1
// decodings); a cube map is a cross of faces four wide and three high.
// Codes 6-13 decode to nothing and still succeed.

#include <cstdint>

#include "player/gpu/texture/AtfReader.h"

namespace coreplayer {

class SBitmapCore;
struct BitsBuilder;

class AtfImageDecoder {
public:
    // Reads the header at once (alpha codes allowed); the levels are decoded
    // only by decodeInto, so the preview's size can be checked first.
    AtfImageDecoder(int32_t swfVersionCeiling, const uint8_t* data, int32_t length);

    // False when the header is unreadable or invalid.
    bool size(int32_t& width, int32_t& height, bool& hasAlpha) const;
    // Decodes the levels and fills core (format 5) with the preview; false
    // when they do not decode.
    bool decodeInto(SBitmapCore& core);

private:
    struct Slot {
        int32_t left;
        int32_t top;
    };

    Slot faceSlot(int32_t face) const;
    bool drawLevels(const AtfReader& reader, SBitmapCore& core, int32_t left) const;

    int32_t m_swfVersionCeiling;
    const uint8_t* m_data;
    int32_t m_length;
    AtfReader m_reader;
    bool m_headerRead;
};

// The adapter of the bits builder, for ATF data in image tags.
void decodeAtfBits(BitsBuilder& builder);

} // namespace coreplayer
