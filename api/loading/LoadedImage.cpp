/*
 * Turns the bytes of an image file into a new BitmapDataCore. decode has decodeInto pick a decoder
 * by kind and fill a temporary SBitmapCore, then copies the pixels into the new core, whole rows
 * where the layouts match and single pixels otherwise. During static initialisation it also
 * registers the ATF decoder for image tags.
 */
#include "api/loading/LoadedImage.h"

#include <algorithm>
#include <cstring>

#include "player/core/player/CorePlayer.h"
#include "player/gpu/texture/AtfImageDecoder.h"
#include "player/render/bitmap/BitsBuilder.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/bitmap/WidePixel.h"
#include "player/render/bitmap/decode/GifDecoder.h"
#include "player/render/bitmap/decode/JpegDecoder.h"
#include "player/render/bitmap/decode/JxrImageDecoder.h"
#include "player/render/bitmap/decode/PngDecoder.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/SwfStream.h"

namespace coreplayer::api {

namespace {

// In each case the header step comes first, and && skips the decode when it fails. A kind without
// a case gives false, which decode turns into null.
bool decodeInto(CorePlayer& player, int32_t kind, const uint8_t* data, int32_t length, SBitmapCore& core)
{
    switch (kind) {
    case ScriptPlayer::kDataPng: {
        PngDecoder decoder(data, length, &core, &player);
        return decoder.readHeader() && decoder.decode();
    }
    case ScriptPlayer::kDataGif: {
        GifDecoder decoder(data, uint32_t(length), &core, &player);
        return decoder.readHeader() && decoder.readFirstImage();
    }
    case ScriptPlayer::kDataJpeg: {
        // JpegDecoder reads from a SwfStream, so the raw bytes are wrapped in one that spans 0 to
        // length.
        SwfStream stream;
        stream.attachRaw(data, 0, length);
        JpegDecoder decoder(&player);
        bool notJpeg = false;
        return decoder.open(stream, notJpeg) && decoder.decode(core, notJpeg, 0, 1);
    }
    case ScriptPlayer::kDataJpegXr: {
        JxrImageDecoder decoder(data, length, &core, &player);
        bool alphaPlane = false;
        return decoder.readHeader(alphaPlane) && decoder.decode();
    }
    case ScriptPlayer::kDataAtf: {
        AtfImageDecoder decoder(player.swfVersionCeiling(), data, length);
        int32_t width = 0, height = 0;
        bool hasAlpha = false;
        // The size is read first, so an image beyond the player's limit is turned down before its
        // pixels are decoded.
        return decoder.size(width, height, hasAlpha) && player.isBitmapSizeAllowed(width, height) &&
               decoder.decodeInto(core);
    }
    default:
        return false;
    }
}

// ATF data in image tags shows as the same preview; the decoder lives with
// the GPU texture code, which the bitmap floor cannot name.
const bool kAtfTagsDecode = (registerImageDecoder(kDecoderAtf, decodeAtfBits), true);

// Channels above 255 are clamped instead of spilling into their neighbours: alpha 255, red 300,
// green 16 and blue 0 give 0xFFFF1000.
uint32_t packed(const WidePixel& p)
{
    return uint32_t(std::min<uint16_t>(p.alpha, 255)) << 24 | uint32_t(std::min<uint16_t>(p.red, 255)) << 16
           | uint32_t(std::min<uint16_t>(p.green, 255)) << 8 | uint32_t(std::min<uint16_t>(p.blue, 255));
}

// Premultiplied ARGB words on both sides: the rows as they are.
void copyRows(const uint8_t* pixels, int32_t rowBytes, int32_t width, int32_t height, BitmapDataCore& core)
{
    const size_t bytes = size_t(width) * sizeof(uint32_t);
    // Source rows lie rowBytes apart, which can be more than the width * 4 bytes copied. The
    // 64-bit product keeps the offset of a late row from overflowing.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(core.rowAddress(y), pixels + int64_t(y) * rowBytes, bytes);
}

void copyPixels(SBitmapCore& decoded, int32_t width, int32_t height, BitmapDataCore& core)
{
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = core.rowAddress(y);
        for (int32_t x = 0; x < width; ++x) {
            WidePixel pixel;
            decoded.readPixel(x, y, pixel);
            row[x] = packed(pixel);
        }
    }
}

} // namespace

BitmapDataCore* LoadedImage::decode(CorePlayer& player, int32_t kind, const uint8_t* data, int32_t length)
{
    SBitmapCore decoded;
    if (!data || length <= 0 || !decodeInto(player, kind, data, length, decoded))
        return nullptr;
    const int32_t width = decoded.width();
    const int32_t height = decoded.height();
    auto* core = new BitmapDataCore(player, width, height, decoded.hasAlpha(), 0, true);
    if (!core->pixelWords()) {
        // The new core's one count is given up here, as the caller gets null and could not do it.
        core->removeBinding(nullptr);
        return nullptr;
    }
    decoded.lockBits();
    const uint8_t* pixels = decoded.pixels();
    // Whole rows can be copied only from 32-bit ARGB words with a pixel pointer and no clear
    // border. Other images go through readPixel. Both ways stay between lockBits and unlockBits.
    if (decoded.format() == bmArgb32 && pixels && !decoded.clearBorder())
        copyRows(pixels, decoded.rowBytes(), width, height, *core);
    else
        copyPixels(decoded, width, height, *core);
    decoded.unlockBits();
    return core;
}

} // namespace coreplayer::api
