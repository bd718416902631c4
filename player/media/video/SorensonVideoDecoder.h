#pragma once

// The decoder of Sorenson H.263 video (codec 2) over the platform's kit;
// decoded pictures go to the sink as YUV planes.

#include <cstdint>
#include <string>

#include "player/media/video/StreamVideoDecoder.h"
#include "player/media/video/VideoSize.h"
#include "vm/gc/OOMListener.h"

namespace TVgc {
class PlatformCriticalSection;
}

namespace coreplayer {

class SorensonFrame;

class SorensonVideoDecoder final : public StreamVideoDecoder, private TVgc::OOMListener {
public:
    // codecLock: the owner's lock around the kit's shared tables.
    explicit SorensonVideoDecoder(TVgc::PlatformCriticalSection& codecLock);

    int32_t getComponentInfo(std::string& info) override;
    const SorensonFrame* frame() const { return m_frame; }

protected:
    int32_t decodeFrame(const StreamSample& message, VideoFrameRecord& output) override;
    int32_t prepare() override;

private:
    ~SorensonVideoDecoder() override;
    void memoryStatusChange(uint32_t from, uint32_t to) override;
    // A picture of another size makes a frame of its size once.
    int32_t decodePicture(const StreamSample& message, VideoFrameRecord& output, bool mayResize);

    TVgc::PlatformCriticalSection& m_codecLock;
    SorensonFrame* m_frame = nullptr;
};

} // namespace coreplayer
