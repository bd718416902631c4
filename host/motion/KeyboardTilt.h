#pragma once

// A device tilted from the keyboard, for interactive runs on a machine
// without motion sensors. The device starts lying face up; each press of
// an arrow key (and each repeat while it is held) tilts it a step that way,
// up to standing on an edge; the space bar jerks it for the next reading.

#include <cstdint>
#include <mutex>

namespace host {

class KeyboardTilt {
public:
    static constexpr double kStepDegrees = 15;
    static constexpr double kMostDegrees = 90;
    // What a jerk adds on every axis, in units of the earth's gravity.
    static constexpr double kJerk = 0.8;

    // The key records' numbers of the keys it takes.
    enum Key : uint32_t { kLeft = 1, kRight = 2, kUp = 14, kDown = 15, kSpace = ' ' };

    // A key press (special: the code is a special key's number); whether
    // the key tilts or jerks. Any thread.
    bool keyDown(uint32_t code, bool special);

    // The acceleration the device feels now, on the platform's axes (lying
    // face up reads 0, 0, −1; standing upright 0, −1, 0); a pending jerk
    // goes into this reading only. Any thread.
    void reading(double (&acceleration)[3]);

    double pitchDegrees();
    double rollDegrees();

private:
    static double stepped(double degrees, double step);

    std::mutex m_lock;
    // Up tilts the top edge up, right lowers the right edge.
    double m_pitch = 0;
    double m_roll = 0;
    bool m_jerkPending = false;
};

} // namespace host
