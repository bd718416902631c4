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
    int32_t users = m_tableUsers.load();
    while (users > 0 && !m_tableUsers.compare_exchange_weak(users, users - 1)) {
    }
}

// libavcodec's decoders own their buffers: none are shared to give up.
int32_t SorensonSparkKit::releaseSharedBuffers() {
    return 0;
}

} // namespace coreplayer
