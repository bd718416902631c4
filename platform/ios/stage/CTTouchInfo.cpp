/*
 * Pairs a live touch with a snapshot of the place, time and view transform it began with, and
 * measures movement against that snapshot. The touch is read afresh on each call, so points and
 * phase follow its present state. The player's record is rebuilt from the same touch on request.
 */
#include "platform/ios/stage/CTTouchInfo.h"

#include <atomic>
#include <cmath>
#include <utility>

#include "vm/platform/VmTime.h"

namespace vyr {

namespace {

std::atomic<int32_t> nextTouchId{0};

uint8_t stageOf(host::UITouch::Phase phase)
{
    using Data = coreplayer::TouchEventData;
    switch (phase) {
    case host::UITouch::kBegan:
        // A new touch is also reported as moved, so its first record carries both flags; a
        // stationary one gets 0.
        return Data::kBegan | Data::kMoved;
    case host::UITouch::kMoved:
        return Data::kMoved;
    case host::UITouch::kEnded:
    case host::UITouch::kCancelled:
        return Data::kEnded;
    case host::UITouch::kStationary:
        break;
    }
    return 0;
}

} // namespace

CTTouchInfo::CTTouchInfo(std::shared_ptr<const host::UITouch> touch, View& view)
    : m_touch(std::move(touch))
    , m_view(view)
    , m_initialViewTransform(view.viewTransform())
    , m_initialPoint{m_touch->x, m_touch->y}
    , m_initialTimeStamp(m_touch->timestamp)
    , m_id(nextTouchId.fetch_add(1))
{
}

StagePoint CTTouchInfo::currentPoint() const
{
    StagePoint p{m_touch->x, m_touch->y};
    const host::AffineTransform now = m_view.viewTransform();
    // The point passes through the present transform and then the inverse of the first, which
    // cancel out when the two are equal.
    if (now != m_initialViewTransform)
        now.then(m_initialViewTransform.inverted()).apply(p.x, p.y);
    return p;
}

float CTTouchInfo::motionDistance() const
{
    const StagePoint current = currentPoint();
    const auto dx = static_cast<float>(current.x - m_initialPoint.x);
    const auto dy = static_cast<float>(current.y - m_initialPoint.y);
    return std::sqrt(dx * dx + dy * dy);
}

double CTTouchInfo::initialDistanceToTouchWithInfo(const CTTouchInfo& other) const
{
    return std::hypot(other.m_initialPoint.x - m_initialPoint.x, other.m_initialPoint.y - m_initialPoint.y);
}

coreplayer::TouchEventData& CTTouchInfo::currentTouchEventData(StagePoint moviePoint)
{
    // Starting from a blank record keeps fields of the previous phase out of this one.
    m_data = coreplayer::TouchEventData();
    m_data.id = m_id;
    m_data.x = static_cast<float>(moviePoint.x);
    m_data.y = static_cast<float>(moviePoint.y);
    m_data.contactX = 1.0F;
    m_data.contactY = 1.0F;
    m_data.pressure = 1.0F;
    m_data.primaryPoint = m_isMouse;
    m_data.timestamp = static_cast<uint64_t>(razuvez::currentTimeMillis());
    m_data.stage = stageOf(m_touch->phase);
    return m_data;
}

} // namespace vyr
