#pragma once

// The machine's accelerometer through SDL2's sensor API, when SDL finds
// one: its readings in m/s² turned into the platform's units of the
// earth's gravity, pumped into the motion provider on a thread of its own.

#include <memory>
#include <string>

#include "host/motion/AccelerationPump.h"
#include "host/sdl/SdlSubsystems.h"

struct _SDL_Sensor;

namespace host {

class MotionProvider;

class SdlAccelerometer {
public:
    // Null, with the reason in error, when SDL's sensors would not start,
    // no accelerometer opens or no thread could be made.
    static std::unique_ptr<SdlAccelerometer> open(MotionProvider& provider, std::string* error);
    ~SdlAccelerometer();
    SdlAccelerometer(const SdlAccelerometer&) = delete;
    SdlAccelerometer& operator=(const SdlAccelerometer&) = delete;

    // SDL reads the push that holds a device up (an upright device reads
    // +9.8 on y), the platform the pull of gravity (0, −1, 0).
    static void platformAcceleration(const float (&metresPerSecond2)[3], double (&acceleration)[3]);

private:
    SdlAccelerometer(std::unique_ptr<SdlUse> use, _SDL_Sensor* sensor, MotionProvider& provider);
    bool read(double (&acceleration)[3]);

    std::unique_ptr<SdlUse> m_use;
    _SDL_Sensor* m_sensor;
    AccelerationPump m_pump;
};

} // namespace host
