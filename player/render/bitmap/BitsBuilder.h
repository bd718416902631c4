#pragma once

// Decoding a bitmap character's tag into its core: the tag is read, the
// decoder chosen by tag and by the data's signature, the core sized from the
// header alone or filled with pixels, and the result tracked in the cache.
// A synchronous build runs the three steps at once; a background job runs
// the decode step on a worker.

#include <cstdint>

#include "player/swf/SwfStream.h"

namespace coreplayer {

class BitmapCharacterMovie;
class BitmapDecodeHost;
class SBitmapCore;

enum BitmapTagCode : int32_t {
    kTagJpegWithTables = 6,
    kTagLossless = 20,
    kTagImage = 21,
    kTagImageWithAlpha = 35,
    kTagLosslessWithAlpha = 36,
    kTagImageWithDeblocking = 90,
};

enum ImageDecoderKind : int32_t {
    kDecoderNone = 0,
    kDecoderGif = 1,
    kDecoderPng = 2,
    kDecoderJpeg = 3,
    kDecoderJpegXr = 4,
    kDecoderAtf = 5,
    kDecoderLossless = 6,
    kDecoderKindCount = 7,
};

struct BitsBuilder {
    BitsBuilder(SBitmapCore& core, BitmapDecodeHost& host, BitmapCharacterMovie* movie)
        : core(core), host(host), movie(movie)
    {
    }

    // The image data of tags 21, 35 and 90.
    const uint8_t* imageData() const { return reader.data() + reader.position(); }
    // An adapter's success: the reader moves past the image data.
    void skipImageData() { reader.setPosition(reader.position() + imageLength); }

    SBitmapCore& core;
    BitmapDecodeHost& host;
    BitmapCharacterMovie* movie;
    // Bounded by the character's bytes.
    SwfStream reader;
    int32_t imageLength = 0;
    // The tag's end before the image data was cut off from the alpha plane.
    int32_t tagEnd = 0;
    int32_t tagCode = 0;
    bool headerOnly = false;
    uint16_t deblocking = 0;
    // Malformed in a way that stops the movie's scripts.
    bool fatal = false;
    bool failed = false;
    int32_t kind = kDecoderNone;
};

// A decoder adapter: sizes the core from the header or fills it; sets
// failed on any failure.
using ImageKindDecoder = void (*)(BitsBuilder& builder);
// Kinds without a registered decoder fail their builds.
void registerImageDecoder(int32_t kind, ImageKindDecoder decoder);

// The decoder kind of image data by its first bytes; JPEG when nothing else
// matches.
int32_t sniffImageSignature(const uint8_t* data, int32_t length);

// Saves and restores the core's lock and pin counts around the build; waits
// instead when a background decode is queued for the core.
void buildCharacterBits(SBitmapCore& core, BitmapDecodeHost& host, BitmapCharacterMovie* movie, bool headerOnly);
// Answers the tag code, or a negative reader answer for an unreadable header.
int32_t startBits(BitsBuilder& builder, bool headerOnly);
void decodeBits(BitsBuilder& builder);
void finishBits(BitsBuilder& builder);
// Decodes the character's data straight into level, reduction (2, 4 or 8)
// times smaller on each side, without the full-size pixels: lossless tags,
// and JPEG data of tags 21, 35 and 90 through the library's scaled decode.
// False, the level left without pixels, for anything else.
bool decodeReducedLevel(SBitmapCore& core, BitmapDecodeHost& host, BitmapCharacterMovie* movie, SBitmapCore& level,
                        int32_t reduction);
// Whether the bitmap has alpha, decoding first a core sized from its header.
bool queryHasAlpha(SBitmapCore& core, BitmapDecodeHost& host, BitmapCharacterMovie* movie);

// Applies the zlib alpha plane that follows JPEG data in tags 35 and 90:
// colour is clamped to alpha, not multiplied. A core reduction times
// smaller than the plane takes the truncated mean of each reduction x
// reduction block of it.
void applyAlphaPlane(SBitmapCore& core, const uint8_t* data, int32_t length, int32_t reduction = 1);

} // namespace coreplayer
