/*
 * Recognises zoom, rotate and pan from a run of transforms and reports how each one changed. begin
 * resets the state, addTransform then takes each new transform, and the has methods are asked
 * after it. Two pairs carry everything: the current and previous transform give the change, and
 * the current and previous gesture bits give the stage.
 */
#include "platform/ios/stage/CTGestureState.h"

#include <cmath>

namespace vyr {

namespace {

constexpr float kRotateThreshold = 6.0F;
constexpr float kZoomThreshold = 16.0F;
constexpr float kPanThreshold = 20.0F;

} // namespace

void CTGestureState::begin()
{
    m_current = CTTransform();
    m_previous = CTTransform();
    m_currentGesture = 0;
    m_previousGesture = 0;
    m_ended = false;
}

void CTGestureState::addTransform(const CTTransform& transform)
{
    m_previous = m_current;
    m_current = transform;
    // Saved before the pan return below, so that a running pan moves from kBegin to kUpdate.
    m_previousGesture = m_currentGesture;
    // A recognised pan locks zoom and rotate out.
    if (m_currentGesture == kPan)
        return;
    // The comparison is strict and the bit stays set: a rotation of 6 does not start it, 7 does,
    // and falling back to 2 does not end it.
    if (!(m_currentGesture & kRotate) && std::fabs(transform.rotation()) > kRotateThreshold)
        m_currentGesture |= kRotate;
    if (!(m_currentGesture & kZoom) && std::fabs(transform.zoomDistance()) > kZoomThreshold) {
        m_currentGesture |= kZoom;
        return;
    }
    // Pan needs both other bits clear, so a transform that has just started a rotation cannot also
    // start a pan.
    if (m_currentGesture == 0 && transform.absoluteTranslation() > kPanThreshold)
        m_currentGesture = kPan;
}

float CTGestureState::rotation() const
{
    // The change since the last transform, not since the start: after 4 and then 7 degrees, the
    // gesture begins with 3.
    return CTTransform::normalizedDegrees(m_current.rotation() - m_previous.rotation());
}

StagePoint CTGestureState::translation() const
{
    return {m_current.translation().x - m_previous.translation().x,
            m_current.translation().y - m_previous.translation().y};
}

bool CTGestureState::stageOf(Kind kind, uint8_t& stage) const
{
    if (!(m_currentGesture & kind))
        return false;
    // The end wins over the other stages. A bit missing from the previous gestures means the
    // gesture was recognised by the latest transform.
    stage = m_ended ? kEnd : (m_previousGesture & kind) ? kUpdate : kBegin;
    return true;
}

bool CTGestureState::hasZoom(float& value, uint8_t& stage) const
{
    if (!stageOf(kZoom, stage))
        return false;
    value = m_ended ? 1.0F : scale();
    // An update that changes nothing is not reported, but begin and end are. The outputs may be
    // written even when the result is false.
    return m_ended || stage == kBegin || value != 1.0F;
}

bool CTGestureState::hasRotation(float& value, uint8_t& stage) const
{
    if (!stageOf(kRotate, stage))
        return false;
    value = m_ended ? 0.0F : rotation();
    return m_ended || stage == kBegin || value != 0.0F;
}

bool CTGestureState::hasPan(StagePoint& value, uint8_t& stage) const
{
    if (!stageOf(kPan, stage))
        return false;
    // At the end, pan still gives the last movement, whereas zoom and rotation give their neutral
    // 1 and 0.
    value = translation();
    return stage == kBegin || m_ended || value.x != 0 || value.y != 0;
}

} // namespace vyr
