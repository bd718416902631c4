#pragma once

// The decoder of FLV screen video (codecs 3 and 6): zlib-compressed blocks
// of B, G, R pixels, painted into an ARGB bitmap of the sink.

#include <cstdint>

#include "player/media/video/ScreenVideoBlockDecoder.h"
#include "player/media/video/StreamVideoDecoder.h"
#include "player/media/video/ZlibBlockInflater.h"

namespace coreplayer {

class PlatformBitmap;

class ScreenVideoDecoder final : public StreamVideoDecoder {
public:
    ScreenVideoDecoder() : m_blocks(m_inflater) {}

    const ScreenVideoBlockDecoder& blocks() const { return m_blocks; }

protected:
    int32_t decodeFrame(const StreamSample& message, VideoFrameRecord& output) override;
    int32_t prepare() override;

private:
    ~ScreenVideoDecoder() override = default;

    ZlibBlockInflater m_inflater;
    ScreenVideoBlockDecoder m_blocks;
};

} // namespace coreplayer
