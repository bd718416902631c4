#pragma once

// What bitmap decoding reads of the player and of the movie that defined a
// character. The player and the movie implement these; tests give doubles.

#include <cstdint>

namespace TVgc {
class TelemetryTarget;
}

namespace coreplayer {

class BitmapCache;
class JpegDecoder;

class BitmapDecodeHost {
public:
    virtual BitmapCache& bitmapCache() = 0;
    // The SWF version that governs behaviour now.
    virtual int32_t governingSwfVersion() = 0;
    // The highest SWF version the application runs (the descriptor's
    // ceiling), which gates the newer ATF containers.
    virtual int32_t swfVersionCeiling() = 0;
    // The player's rule for the largest bitmaps it makes.
    virtual bool isBitmapSizeAllowed(int32_t width, int32_t height) = 0;
    // Stops the movie's scripts after a malformed bitmap tag.
    virtual void abortExecution() = 0;
    // Null while no telemetry session runs.
    virtual TVgc::TelemetryTarget* telemetry() = 0;

protected:
    ~BitmapDecodeHost() = default;
};

class BitmapCharacterMovie {
public:
    // The decoder holding the movie's shared JPEG tables; null when the
    // movie has none.
    virtual JpegDecoder* jpegTablesDecoder() = 0;

protected:
    ~BitmapCharacterMovie() = default;
};

} // namespace coreplayer
