#pragma once

// The local connections' segment of this process for the player: the
// user's one LocalConnectionSegment, opened at the first request, serves
// both kinds of manager, its bounded lock and its clock in ticks (1/60 s)
// of the time the lock was taken.

#include <memory>
#include <mutex>

#include "platform/ios/system/LocalConnectionSegment.h"
#include "player/net/local/LocalSegmentAccessor.h"
#include "player/net/local/LocalSegmentSource.h"

namespace vyr {

class PlatformLocalSegments final : public coreplayer::LocalSegmentSource, private coreplayer::LocalSegmentLock {
public:
    static PlatformLocalSegments& instance();

    Segment segment(bool perUser) override;

private:
    bool lock() override { return m_segment->lock() > 0; }
    void unlock() override { m_segment->unlock(); }
    uint32_t now() override;

    std::mutex m_opening;
    std::unique_ptr<LocalConnectionSegment> m_segment;
    bool m_handedOut = false;
};

} // namespace vyr
