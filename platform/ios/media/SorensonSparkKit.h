#pragma once

// The platform's Sorenson H.263 kit over libavcodec.

#include <cstdint>

#include "player/media/video/SorensonKit.h"

namespace coreplayer {

class SorensonSparkKit : public SorensonKit {
public:
    SorensonKitDecoder* createDecoder(int32_t width, int32_t height) override;
    void acquireSharedTables() override;
    void releaseSharedTables() override;
    int32_t releaseSharedBuffers() override;

    int32_t sharedTableUsers() const { return m_tableUsers; }

private:
    // Callers hold the owner's codec lock.
    int32_t m_tableUsers = 0;
};

} // namespace coreplayer
