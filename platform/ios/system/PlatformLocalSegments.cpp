#include "platform/ios/system/PlatformLocalSegments.h"

namespace vyr {

namespace {

constexpr uint32_t kTicksPerSecond = 60;
constexpr uint32_t kMillisecondsPerSecond = 1000;

} // namespace

PlatformLocalSegments& PlatformLocalSegments::instance()
{
    static PlatformLocalSegments segments;
    return segments;
}

// The layout is made by the first manager only: the second finds the
// first one's names.
coreplayer::LocalSegmentSource::Segment PlatformLocalSegments::segment(bool)
{
    std::lock_guard<std::mutex> hold(m_opening);
    if (!m_segment)
        m_segment = std::make_unique<LocalConnectionSegment>();
    Segment made;
    made.memory = static_cast<uint8_t*>(m_segment->memory());
    if (!made.memory)
        return {};
    made.fresh = m_segment->fresh() && !m_handedOut;
    m_handedOut = true;
    made.lock = this;
    return made;
}

uint32_t PlatformLocalSegments::now()
{
    return uint32_t(uint64_t(m_segment->lockTime()) * kTicksPerSecond / kMillisecondsPerSecond);
}

} // namespace vyr
