/*
 * Draws the levels of an ATF file into one 32-bit bitmap. decodeAtfBits asks the decoder for the
 * preview's size, lets the host refuse it, and then either records just the header or has
 * decodeInto create and fill the bitmap. decodeInto runs a reader for each decoding shown, and
 * drawLevels copies its levels into the slots given by faceSlot. The layout is worked out both in
 * size and in drawLevels through slotHeight and faceSlot, so a change to one must be matched in
 * the other.
 */
#include "player/gpu/texture/AtfImageDecoder.h"

#include <algorithm>
#include <cstring>

#include "player/render/bitmap/BitmapDecodeHost.h"
#include "player/render/bitmap/BitmapFormat.h"
#include "player/render/bitmap/BitsBuilder.h"
#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {
namespace {

// The codes shown in three decodings. Codes 10 to 13 hold blocks too but are not drawn, so they do
// not count here.
bool isBlockCode(int32_t code)
{
    return code >= 2 && code <= 5;
}

uint8_t premultiplied(uint32_t colour, uint32_t alpha)
{
    // Adding 127 rounds to the nearest value: colour 200 at alpha 128 gives 100, and at alpha 255
    // a colour comes back unchanged.
    return uint8_t((colour * alpha + 127) / 255);
}

// A level's 32-bit pixels into a bitmap row. Plain 8-bit levels hold red in
// their first byte (the order the GPU takes) and the bitmap blue; colour
// with alpha is straight in every level and premultiplied in the bitmap.
void copyPreviewRow(const uint8_t* source, uint8_t* out, int32_t width, bool redFirst)
{
    for (int32_t x = 0; x < width; ++x, source += 4, out += 4) {
        const uint8_t alpha = source[3];
        const uint8_t blue = redFirst ? source[2] : source[0];
        const uint8_t red = redFirst ? source[0] : source[2];
        out[0] = premultiplied(blue, alpha);
        out[1] = premultiplied(source[1], alpha);
        out[2] = premultiplied(red, alpha);
        out[3] = alpha;
    }
}

// A slot holds a face's level 0 and the row of smaller levels below it. A
// texture one pixel high with several levels takes a second row for them.
int32_t slotHeight(const AtfReader& reader)
{
    // A face 8 high takes 12 rows, the lower 4 for level 1 and what stands beside it. At height 1
    // the half rounds to 0, hence the added row.
    const int32_t h = reader.height();
    return h + h / 2 + (h == 1 && reader.levelCount() > 1 ? 1 : 0);
}

} // namespace

// The initialisers depend on the members' declaration order: the clamped m_length must exist
// before m_reader uses it, and m_reader before its header is read.
AtfImageDecoder::AtfImageDecoder(int32_t swfVersionCeiling, const uint8_t* data, int32_t length)
    : m_swfVersionCeiling(swfVersionCeiling), m_data(data), m_length(std::max(length, 0)),
      m_reader(swfVersionCeiling, data, size_t(m_length), true), m_headerRead(m_reader.readHeaderFor(kAtfTargetSoftware))
{
}

// A 64 x 64 cube map of code 2 gives 64 * 3 * 4 = 768 across and 96 * 3 = 288 down.
bool AtfImageDecoder::size(int32_t& width, int32_t& height, bool& hasAlpha) const
{
    if (!m_headerRead)
        return false;
    const int32_t code = m_reader.formatCode();
    const int32_t decodings = isBlockCode(code) ? 3 : 1;
    width = m_reader.width() * decodings * (m_reader.isCube() ? 4 : 1);
    height = slotHeight(m_reader) * (m_reader.isCube() ? 3 : 1);
    hasAlpha = code == 1 || code == 4 || code == 5;
    return true;
}

AtfImageDecoder::Slot AtfImageDecoder::faceSlot(int32_t face) const
{
    if (!m_reader.isCube())
        return Slot{0, 0};
    // The cross: face 3 above, faces 0, 5, 1, 4 across the middle, face 2 below.
    static constexpr Slot kCross[6] = {{0, 1}, {2, 1}, {1, 2}, {1, 0}, {3, 1}, {1, 1}};
    // The table counts in faces. Scaling by the slot height rather than the face height leaves
    // room for the small levels under each face.
    return Slot{kCross[face].left * m_reader.width(), kCross[face].top * slotHeight(m_reader)};
}

// The left argument shifts the whole layout, so that several decodings can share one bitmap.
bool AtfImageDecoder::drawLevels(const AtfReader& reader, SBitmapCore& core, int32_t left) const
{
    const bool redFirst = reader.formatCode() <= 1;
    uint8_t* pixels = core.pixels();
    for (int32_t face = 0; face < reader.faceCount(); ++face) {
        const Slot slot = faceSlot(face);
        // The left edge of the next small level. In a 16 x 16 texture level 1 lies at (0, 16),
        // level 2 at (8, 16) and level 3 at (12, 16).
        int32_t x = 0;
        for (int32_t level = 0; level < reader.levelCount(); ++level) {
            const int32_t w = std::max(1, reader.width() >> level);
            const int32_t h = std::max(1, reader.height() >> level);
            const int32_t levelLeft = left + slot.left + (level == 0 ? 0 : x);
            const int32_t levelTop = slot.top + (level == 0 ? 0 : reader.height());
            // Advanced before the empty test, so a level without data still keeps its place in the
            // row.
            if (level > 0)
                x += w;
            const uint8_t* data = reader.levelData(level, face);
            if (reader.levelEmpty(level) || !data)
                continue;
            // Fails instead of writing beyond the bitmap if the reader's levels and the computed
            // size disagree.
            if (int64_t(levelLeft) + w > core.width() || int64_t(levelTop) + h > core.height())
                return false;
            for (int32_t row = 0; row < h; ++row)
                copyPreviewRow(data + int64_t(row) * w * 4,
                               pixels + int64_t(levelTop + row) * core.rowBytes() + int64_t(levelLeft) * 4, w,
                               redFirst);
        }
    }
    return true;
}

bool AtfImageDecoder::decodeInto(SBitmapCore& core)
{
    int32_t width = 0, height = 0;
    bool hasAlpha = false;
    if (!size(width, height, hasAlpha) || !core.createBits(bmArgb32, width, height, nullptr, false, false))
        return false;
    core.setHasAlpha(hasAlpha);
    // The paths below report through ok instead of returning, so that unlockBits is reached on
    // failure too.
    core.lockBits(true);
    uint8_t* pixels = core.pixels();
    const int32_t code = m_reader.formatCode();
    bool ok = pixels != nullptr;
    if (ok && code <= 5) {
        // Background for the gaps and for empty levels: transparent when the format has alpha,
        // otherwise opaque white.
        for (int32_t y = 0; y < height; ++y)
            std::memset(pixels + int64_t(y) * core.rowBytes(), hasAlpha ? 0x00 : 0xff, size_t(width) * 4);
    }
    if (ok && isBlockCode(code)) {
        const int32_t step = m_reader.width() * (m_reader.isCube() ? 4 : 1);
        for (int32_t k = 0; k < 3 && ok; ++k) {
            // A separate reader for each decoding frees its output before the next begins. The
            // targets follow one another in the order S3TC, PVRTC, ETC1, and k also selects the
            // column.
            AtfReader reader(m_swfVersionCeiling, m_data, size_t(m_length), true);
            ok = reader.decode(kAtfTargetSoftwareDxt + k) && drawLevels(reader, core, k * step);
        }
    } else if (ok) {
        // Codes 6-13 draw nothing, but their levels must still decode.
        ok = m_reader.decode(kAtfTargetSoftware) && (code > 1 || drawLevels(m_reader, core, 0));
    }
    core.unlockBits();
    return ok;
}

void decodeAtfBits(BitsBuilder& builder)
{
    SBitmapCore& core = builder.core;
    AtfImageDecoder decoder(builder.host.swfVersionCeiling(), builder.imageData(), builder.imageLength);
    int32_t width = 0, height = 0;
    bool hasAlpha = false;
    // Both checks come before any level is decoded, so a refused size costs no more than reading
    // the header.
    if (!decoder.size(width, height, hasAlpha) || !builder.host.isBitmapSizeAllowed(width, height)) {
        builder.failed = true;
        return;
    }
    if (builder.headerOnly) {
        core.setHeader(bmArgb32, width, height, 0, hasAlpha, false);
        return;
    }
    if (!decoder.decodeInto(core)) {
        builder.failed = true;
        return;
    }
    // The image data is skipped after a full decode only, not after a failure or a header-only
    // request.
    builder.skipImageData();
}

} // namespace coreplayer
