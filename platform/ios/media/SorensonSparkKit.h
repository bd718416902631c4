#pragma once

// The platform's Sorenson H.263 kit over libavcodec.

#include <atomic>
#include <cstdint>

#include "player/media/video/SorensonKit.h"

namespace coreplayer {

class SorensonSparkKit : public SorensonKit {
public:
    SorensonKitDecoder* createDecoder(int32_t width, int32_t height) override;
    void acquireSharedTables() override;
    void releaseSharedTables() override;
    int32_t releaseSharedBuffers() override;

    int32_t sharedTableUsers() const { return m_tableUsers.load(); }

private:
    // The stream decoders count under their codec lock, the components
    // under none: the count is the kit's only shared state, so it is atomic.
    std::atomic<int32_t> m_tableUsers{0};
};

} // namespace coreplayer
