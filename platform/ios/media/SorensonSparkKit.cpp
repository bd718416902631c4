#include "platform/ios/media/SorensonSparkKit.h"

#include "platform/ios/media/SorensonSparkDecoder.h"

namespace coreplayer {

SorensonKitDecoder* SorensonSparkKit::createDecoder(int32_t width, int32_t height) {
    return SorensonSparkDecoder::create(width, height);
}

// libavcodec builds its tables once for the process; the kit only counts
// its users.
void SorensonSparkKit::acquireSharedTables() {
    ++m_tableUsers;
}

void SorensonSparkKit::releaseSharedTables() {
    if (m_tableUsers > 0)
        --m_tableUsers;
}

// libavcodec's decoders own their buffers: none are shared to give up.
int32_t SorensonSparkKit::releaseSharedBuffers() {
    return 0;
}

} // namespace coreplayer
