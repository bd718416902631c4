#pragma once

// The player's side of bitmap decoding for the image fuzzers: the sides of
// the size rule of SWF 10 to 12, with an area of at most a million pixels:
// a tiny input may ask for the rule's full 16 million, and decoding and
// deblocking those in an instrumented build outlasts the fuzzer's time-out.

#include "player/render/bitmap/BitmapCache.h"
#include "player/render/bitmap/BitmapDecodeHost.h"

namespace coreplayer {

class FuzzBitmapHost : public BitmapDecodeHost {
public:
    BitmapCache& bitmapCache() override { return cache; }
    int32_t governingSwfVersion() override { return 10; }
    int32_t swfVersionCeiling() override { return 66; }
    bool isBitmapSizeAllowed(int32_t width, int32_t height) override
    {
        return width >= 0 && height >= 0 && width < 8192 && height < 8192 && int64_t(width) * height <= 1048576;
    }
    void abortExecution() override {}
    TVgc::TelemetryTarget* telemetry() override { return nullptr; }

    BitmapCache cache;
};

} // namespace coreplayer
