#pragma once

// The accumulator of one two-finger transform gesture: which kinds it
// recognised (zoom and rotate together, or pan alone) and the step of each
// between the two latest measurements.

#include <cstdint>

#include "platform/ios/stage/CTTransform.h"

namespace vyr {

class CTGestureState {
public:
    enum Kind : int32_t {
        kZoom = 1,
        kRotate = 2,
        kPan = 4,
    };
    // The gesture phases the steps report.
    static constexpr uint8_t kUpdate = 1;
    static constexpr uint8_t kBegin = 2;
    static constexpr uint8_t kEnd = 4;

    void begin();
    void end() { m_ended = true; }
    void addTransform(const CTTransform& transform);

    // Step answers: whether the kind has an event to send now, its value
    // and its phase.
    bool hasZoom(float& value, uint8_t& stage) const;
    bool hasRotation(float& value, uint8_t& stage) const;
    bool hasPan(StagePoint& value, uint8_t& stage) const;

    // Differences of the two latest measurements; the scale's is additive
    // (1.2 then 1.5 is 1.3).
    float rotation() const;
    float scale() const { return m_current.scale() - m_previous.scale() + 1.0F; }
    StagePoint translation() const;
    int32_t currentGesture() const { return m_currentGesture; }

private:
    bool stageOf(Kind kind, uint8_t& stage) const;

    int32_t m_currentGesture = 0;
    int32_t m_previousGesture = 0;
    CTTransform m_current;
    CTTransform m_previous;
    bool m_ended = false;
};

} // namespace vyr
