#include "host/motion/SdlAccelerometer.h"

#include <SDL2/SDL.h>

namespace host {

namespace {

// SDL's own constant is a float, a little off the standard value.
constexpr double kStandardGravity = 9.80665;

SDL_Sensor* openFirstAccelerometer()
{
    const int count = SDL_NumSensors();
    for (int i = 0; i < count; ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL)
            continue;
        if (SDL_Sensor* sensor = SDL_SensorOpen(i))
            return sensor;
    }
    return nullptr;
}

} // namespace

std::unique_ptr<SdlAccelerometer> SdlAccelerometer::open(MotionProvider& provider, std::string* error)
{
    std::string reason;
    auto use = std::make_unique<SdlUse>(SdlSubsystems::User::kSensor, &reason);
    if (!use->started()) {
        if (error)
            *error = "SDL's sensors did not start: " + reason;
        return nullptr;
    }
    SDL_Sensor* sensor = openFirstAccelerometer();
    if (!sensor) {
        if (error)
            *error = "SDL finds no accelerometer";
        return nullptr;
    }
    std::unique_ptr<SdlAccelerometer> made(new SdlAccelerometer(std::move(use), sensor, provider));
    if (!made->m_pump.start(error))
        return nullptr;
    return made;
}

SdlAccelerometer::SdlAccelerometer(std::unique_ptr<SdlUse> use, SDL_Sensor* sensor, MotionProvider& provider)
    : m_use(std::move(use)),
      m_sensor(sensor),
      m_pump(provider, [this](double, double (&acceleration)[3]) { return read(acceleration); })
{
}

SdlAccelerometer::~SdlAccelerometer()
{
    // The pump's thread reads the sensor until it ends.
    m_pump.stop();
    SDL_SensorClose(m_sensor);
}

void SdlAccelerometer::platformAcceleration(const float (&metresPerSecond2)[3], double (&acceleration)[3])
{
    for (int i = 0; i < 3; ++i)
        acceleration[i] = -static_cast<double>(metresPerSecond2[i]) / kStandardGravity;
}

bool SdlAccelerometer::read(double (&acceleration)[3])
{
    // SDL's own lock guards the sensors, so this thread may bring them up
    // to date while the main thread pumps events.
    SDL_SensorUpdate();
    float data[3];
    if (SDL_SensorGetData(m_sensor, data, 3) != 0)
        return false;
    platformAcceleration(data, acceleration);
    return true;
}

} // namespace host
