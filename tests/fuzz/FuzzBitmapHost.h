#pragma once

// The player's side of bitmap decoding for the image fuzzers: the size rule
// of SWF 10 to 12, so that no input asks for more than 64 MB of pixels.

#include "player/render/bitmap/BitmapCache.h"
#include "player/render/bitmap/BitmapDecodeHost.h"

namespace coreplayer {

class FuzzBitmapHost : public BitmapDecodeHost {
public:
    BitmapCache& bitmapCache() override { return cache; }
    int32_t governingSwfVersion() override { return 10; }
    bool isBitmapSizeAllowed(int32_t width, int32_t height) override
    {
        return width >= 0 && height >= 0 && width < 8192 && height < 8192 && int64_t(width) * height < 16777216;
    }
    void abortExecution() override {}
    TVgc::TelemetryTarget* telemetry() override { return nullptr; }

    BitmapCache cache;
};

} // namespace coreplayer
