/*
 * Turns the tag bytes held by a core into pixels in that core. One BitsBuilder goes through
 * startBits, decodeBits and finishBits in that order, carrying the reader, the decoder kind and
 * the failure flags from step to step; buildCharacterBits runs all three. JPEG data that relies on
 * the movie's tables is decoded already in the first step. decodeReducedLevel reads the same tag
 * but fills a separate, smaller core and skips the cache and the script abort.
 */
#include "player/render/bitmap/BitsBuilder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "player/core/util/ScopedLock.h"
#include "player/render/bitmap/BitmapCache.h"
#include "player/render/bitmap/BitmapDecodeHost.h"
#include "player/render/bitmap/CharacterImageItem.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/bitmap/decode/GifDecoder.h"
#include "player/render/bitmap/decode/JpegDecoder.h"
#include "player/render/bitmap/decode/JxrImageDecoder.h"
#include "player/render/bitmap/decode/LosslessBits.h"
#include "player/render/bitmap/decode/PngDecoder.h"
#include "player/render/bitmap/decode/RowInflater.h"
#include "vm/gc/SystemAlloc.h"
#include "vm/gc/TelemetrySpan.h"

namespace coreplayer {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
constexpr uint8_t kJpegXrSignature[4] = {'I', 'I', 0xbc, 0x01};

// Indexed by ImageDecoderKind, so the order must follow that enum. A null entry makes decodeBits
// fail the build until registerImageDecoder fills it.
ImageKindDecoder g_imageDecoders[kDecoderKindCount] = {
    nullptr, decodeGifBits, decodePngBits, decodeJpegBits, decodeJpegXrBits, nullptr, decodeLosslessBits,
};

bool startsWith(const uint8_t* data, int32_t length, const void* prefix, int32_t prefixLength)
{
    return length >= prefixLength && std::memcmp(data, prefix, size_t(prefixLength)) == 0;
}

// The offsets of tags 21, 35 and 90 cut the image data from the alpha
// plane; the data must lie within the tag.
void readImageOffsets(BitsBuilder& builder)
{
    SwfStream& reader = builder.reader;
    builder.tagEnd = reader.tagEnd();
    int64_t imageEnd = builder.tagEnd;
    if (builder.tagCode != kTagImage) {
        const uint32_t offset = reader.readU32();
        if (offset & 0x80000000u) {
            builder.fatal = builder.failed = true;
            return;
        }
        // The deblocking value lies before the image data, which runs the
        // offset's length from after it.
        if (builder.tagCode == kTagImageWithDeblocking)
            builder.deblocking = reader.readU16();
        // Summed in 64 bits so a large offset can't wrap past the check. With the reader at 10,
        // offset 100 and the tag ending at 150, the image is bytes 10 to 110 and the alpha plane
        // 110 to 150.
        imageEnd = int64_t(reader.position()) + offset;
        if (imageEnd > builder.tagEnd) {
            builder.fatal = builder.failed = true;
            return;
        }
    }
    // Catches a read that ran off the tag; this fails the character but doesn't stop scripts.
    if (reader.error() || reader.position() > imageEnd) {
        builder.failed = true;
        return;
    }
    // Decoders now meet the end of the image as the end of the tag; builder.tagEnd keeps the real
    // end, where the alpha plane stops.
    reader.setTagEnd(int32_t(imageEnd));
    builder.imageLength = int32_t(imageEnd) - reader.position();
    builder.kind = sniffImageSignature(builder.imageData(), builder.imageLength);
}

void decodeJpegWithTables(BitsBuilder& builder)
{
    // Without the movie's tables every lock would retry the build and purge
    // the cache for nothing: the character fails once, without stopping the
    // movie.
    if (!builder.movie || !builder.movie->jpegTablesDecoder()) {
        builder.failed = true;
        return;
    }
    builder.core.setPurgeOnlyWhenIdle();
    // Decodes here and leaves kind at kDecoderNone, so the later decodeBits has nothing to do.
    decodeJpegTablesImage(builder, *builder.movie->jpegTablesDecoder());
}

void readCharacterTag(BitsBuilder& builder)
{
    SBitmapCore& core = builder.core;
    core.releaseBits(false);
    builder.reader.attachRaw(core.sourceBytes(), 0, core.sourceLength());
    const int32_t code = builder.reader.readTagHeader(core.sourceLength(), nullptr);
    if (code < 0) {
        builder.fatal = builder.failed = true;
        return;
    }
    builder.tagCode = code;
    // Steps over the character id that follows the tag header.
    builder.reader.skip(2);
    switch (code) {
    case kTagJpegWithTables:
        decodeJpegWithTables(builder);
        break;
    case kTagLossless:
    case kTagLosslessWithAlpha:
        builder.kind = kDecoderLossless;
        break;
    case kTagImage:
    case kTagImageWithAlpha:
    case kTagImageWithDeblocking:
        readImageOffsets(builder);
        break;
    // Any other tag leaves kind at kDecoderNone, so decodeBits returns without marking a failure.
    default:
        break;
    }
}

} // namespace

void registerImageDecoder(int32_t kind, ImageKindDecoder decoder)
{
    // Out-of-range kinds are ignored, and kDecoderNone can't be given a decoder.
    if (kind > kDecoderNone && kind < kDecoderKindCount)
        g_imageDecoders[kind] = decoder;
}

int32_t sniffImageSignature(const uint8_t* data, int32_t length)
{
    if (startsWith(data, length, kPngSignature, 8))
        return kDecoderPng;
    if (startsWith(data, length, "GIF87a", 6) || startsWith(data, length, "GIF89a", 6))
        return kDecoderGif;
    if (startsWith(data, length, kJpegXrSignature, 4))
        return kDecoderJpegXr;
    if (startsWith(data, length, "ATF", 3))
        return kDecoderAtf;
    // Data too short for the other signatures, even empty data, ends up here too, so it is left to
    // the JPEG decoder to reject it.
    return kDecoderJpeg;
}

int32_t startBits(BitsBuilder& builder, bool headerOnly)
{
    SBitmapCore& core = builder.core;
    {
        // A job that holds the mutex finishes its step first.
        ScopedLock wait(core.decodeMutex());
    }
    builder.headerOnly = headerOnly;
    if (!core.cacheItem())
        core.setCacheItem(new CharacterImageItem(builder.host, core, builder.movie));
    else if (!headerOnly)
        core.cacheItem()->touch();
    // When the core has its bits the tag isn't read again; a fresh builder then keeps kDecoderNone
    // and decodeBits does nothing.
    if (!core.hasBits())
        readCharacterTag(builder);
    return builder.tagCode;
}

void decodeBits(BitsBuilder& builder)
{
    if (builder.failed || builder.kind == kDecoderNone)
        return;
    if (ImageKindDecoder decoder = g_imageDecoders[builder.kind])
        decoder(builder);
    else
        builder.failed = true;
}

void finishBits(BitsBuilder& builder)
{
    SBitmapCore& core = builder.core;
    core.finishPendingReleases();
    if (builder.fatal)
        builder.host.abortExecution();
    // Only a successful build that left bits in the core is tracked by the cache.
    if (!builder.failed && core.hasBits() && core.cacheItem())
        core.cacheItem()->track();
}

void buildCharacterBits(SBitmapCore& core, BitmapDecodeHost& host, BitmapCharacterMovie* movie, bool headerOnly)
{
    // Taken before the build, which may change both counts, and put back at the end whether or not
    // decoding succeeded.
    const int32_t lockCount = core.lockCount();
    const int32_t pinCount = core.pinCount();
    {
        ScopedLock hold(core.decodeMutex());
        if (core.decodeQueued()) {
            // The queued job decodes; decoding here too would do it twice.
            while (core.decodeQueued())
                core.decodeMutex().wait();
            return;
        }
    }
    {
        TVgc::TelemetrySpan span(".rend.buildbits", host.telemetry());
        BitsBuilder builder(core, host, movie);
        startBits(builder, headerOnly);
        decodeBits(builder);
        finishBits(builder);
    }
    core.restoreHolds(lockCount, pinCount);
}

bool decodeReducedLevel(SBitmapCore& core, BitmapDecodeHost& host, BitmapCharacterMovie* movie, SBitmapCore& level,
                        int32_t reduction)
{
    // Uses its own builder and never calls startBits, so the full-size bits in core, if any,
    // aren't released. Without finishBits a malformed offset only gives false here and doesn't
    // abort the movie. A negative tag code falls to the default case.
    BitsBuilder builder(core, host, movie);
    builder.reader.attachRaw(core.sourceBytes(), 0, core.sourceLength());
    const int32_t code = builder.reader.readTagHeader(core.sourceLength(), nullptr);
    builder.tagCode = code;
    builder.reader.skip(2);
    switch (code) {
    case kTagLossless:
    case kTagLosslessWithAlpha:
        return decodeLosslessReduced(builder, level, reduction);
    case kTagImage:
    case kTagImageWithAlpha:
    case kTagImageWithDeblocking:
        readImageOffsets(builder);
        // The signature decides, not the tag: PNG or GIF data in these tags gives false.
        return !builder.failed && builder.kind == kDecoderJpeg && decodeJpegReduced(builder, level, reduction);
    default:
        return false;
    }
}

bool queryHasAlpha(SBitmapCore& core, BitmapDecodeHost& host, BitmapCharacterMovie* movie)
{
    if (!core.hasBits() && core.decodeOnDemand())
        buildCharacterBits(core, host, movie, false);
    // Asked after the build, because an alpha plane sets this flag only while it is being decoded.
    return core.hasAlpha();
}

void applyAlphaPlane(SBitmapCore& core, const uint8_t* data, int32_t length, int32_t reduction)
{
    RowInflater inflater(data, length);
    // Returning before the flag is set leaves the core's alpha state as it was.
    if (!inflater.isOpen() || core.format() != bmArgb32)
        return;
    core.setHasAlpha(true);
    core.lockBits(true);
    const int32_t width = core.width();
    const int32_t planeWidth = width * reduction;
    const int32_t block = reduction * reduction;
    // Holds the plane rows behind one output row: width 100 at reduction 2 needs 2 rows of 200
    // bytes. The minimum of 1 avoids a zero-sized request.
    uint8_t* alphas = static_cast<uint8_t*>(TVgc::systemAlloc(size_t(std::max(planeWidth, 1)) * size_t(reduction)));
    std::vector<int32_t> sums(size_t(std::max(width, 1)));
    for (int32_t y = 0; core.pixels() && y < core.height(); ++y) {
        bool read = true;
        for (int32_t r = 0; r < reduction && read; ++r)
            read = inflater.readRow(alphas + int64_t(r) * planeWidth, planeWidth);
        // When the plane runs short, the remaining rows keep their pixels, and the buffer and lock
        // are still released below.
        if (!read)
            break;
        std::fill(sums.begin(), sums.end(), 0);
        for (int32_t i = 0; i < planeWidth * reduction; ++i)
            sums[size_t(i % planeWidth / reduction)] += alphas[i];
        uint8_t* row = core.pixels() + int64_t(y) * core.rowBytes();
        for (int32_t x = 0; x < width; ++x) {
            // Alphas 10, 11, 12 and 14 sum to 47, and 47 / 4 truncates to 11.
            const uint8_t alpha = uint8_t(sums[size_t(x)] / block);
            uint8_t* pixel = row + 4 * x;
            // Keeps every colour no greater than its alpha, as premultiplied pixels require: at
            // alpha 120 a colour of 200 becomes 120 and one of 80 stays.
            pixel[0] = std::min(pixel[0], alpha);
            pixel[1] = std::min(pixel[1], alpha);
            pixel[2] = std::min(pixel[2], alpha);
            pixel[3] = alpha;
        }
    }
    TVgc::systemFree(alphas);
    core.unlockBits();
}

} // namespace coreplayer
