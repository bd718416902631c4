#pragma once

// Motion detection of a camera as a script sees it: the activity level a
// frame's similarity gives, and when activity switches on and off.

#include <cstdint>
#include <optional>

namespace coreplayer {

// 0 to 100 from the per cent of the picture unchanged since the previous
// frame; -1 (no measure) counts as full activity.
int32_t activityLevelFor(int32_t similarity);
// The state a level reports against the motion level; none at level 100,
// which switches detection off.
std::optional<bool> activityStateFor(int32_t activityLevel, int32_t motionLevel);

class CameraActivity {
public:
    // On at the first detected frame; off only once motionTimeout ms have
    // passed without one. Answers whether the state changed, which is what
    // scripts are told.
    bool deliver(bool detected, int64_t nowMs, int32_t motionTimeout);
    // The camera stopped being used: the last activity is forgotten, so an
    // active state ends unless the timeout is longer than the clock's age.
    bool deactivate(int64_t nowMs, int32_t motionTimeout);

    bool on() const { return m_on; }
    int64_t lastActivityTime() const { return m_lastActivityTime; }

private:
    bool m_on = false;
    int64_t m_lastActivityTime = 0;
};

} // namespace coreplayer
