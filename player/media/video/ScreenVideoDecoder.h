#pragma once

// The decoder of FLV screen video (codecs 3 and 6): zlib-compressed blocks
// of B, G, R pixels, painted into an ARGB bitmap of the sink.

#include <cstdint>

#include "player/media/video/ScreenVideoBlockDecoder.h"
#include "player/media/video/StreamVideoDecoder.h"

namespace coreplayer {

class PlatformBitmap;

class ScreenVideoDecoder final : public StreamVideoDecoder, private BlockInflater {
public:
    ScreenVideoDecoder() : m_blocks(*this) {}

    const ScreenVideoBlockDecoder& blocks() const { return m_blocks; }

protected:
    int32_t decodeFrame(const MediaMessage& message, VideoFrameRecord& output) override;
    int32_t prepare() override;

private:
    ~ScreenVideoDecoder() override = default;
    bool inflate(uint8_t* destination, int64_t& capacity, const uint8_t* source, int64_t length) override;
    bool inflatePrimed(uint8_t* destination, int64_t& capacity, const uint8_t* dictionary, int64_t dictionaryLength,
                       const uint8_t* source, int64_t length) override;
    void paintBlocks(PlatformBitmap& bitmap) const;

    ScreenVideoBlockDecoder m_blocks;
};

} // namespace coreplayer
