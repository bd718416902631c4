/*
 * Turns key presses into two clamped angles and computes the gravity vector from them when a
 * reading is asked for. One mutex guards the angles and the pending jerk, so presses and readings
 * may come from different threads.
 */
#include "host/motion/KeyboardTilt.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180;

} // namespace

double KeyboardTilt::stepped(double degrees, double step)
{
    // Six steps of 15 from level reach 90; a seventh leaves the angle there.
    return std::clamp(degrees + step, -kMostDegrees, kMostDegrees);
}

bool KeyboardTilt::keyDown(uint32_t code, bool special)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!special && code == kSpace) {
        // A flag, not a count: several presses before the next reading make one jerk.
        m_jerkPending = true;
        return true;
    }
    if (!special)
        return false;
    switch (code) {
    case kUp: m_pitch = stepped(m_pitch, kStepDegrees); return true;
    case kDown: m_pitch = stepped(m_pitch, -kStepDegrees); return true;
    case kRight: m_roll = stepped(m_roll, kStepDegrees); return true;
    case kLeft: m_roll = stepped(m_roll, -kStepDegrees); return true;
    default: return false;
    }
}

void KeyboardTilt::reading(double (&acceleration)[3])
{
    std::lock_guard<std::mutex> hold(m_lock);
    const double pitch = m_pitch * kRadiansPerDegree;
    const double roll = m_roll * kRadiansPerDegree;
    // Gravity on the device's axes: x to the right edge, y to the top edge,
    // z out of the screen.
    acceleration[0] = std::sin(roll);
    // The vector keeps length 1 at every tilt: a pitch of 30 without roll gives 0, −0.5, −0.87.
    acceleration[1] = -std::sin(pitch) * std::cos(roll);
    acceleration[2] = -std::cos(pitch) * std::cos(roll);
    if (m_jerkPending) {
        // Lying flat, the jerked reading is 0.8, 0.8, −0.2.
        m_jerkPending = false;
        for (double& axis : acceleration)
            axis += kJerk;
    }
}

double KeyboardTilt::pitchDegrees()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_pitch;
}

double KeyboardTilt::rollDegrees()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_roll;
}

} // namespace host
