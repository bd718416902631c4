#pragma once

// The native part of a script Accelerometer: the accelerometer: its accelerations, in units of the earth's gravity, remapped to the stage's orientation.

#include "api/sensors/SensorObject.h"

namespace razuvez {
class ClassClosure;
}

namespace coreplayer::api {

class AccelerometerObject final : public SensorObject {
public:
    using SensorObject::SensorObject;

    // SecurityError 3205 outside the application and local-trusted sandboxes.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    static bool isSupported(razuvez::ClassClosure* classObject, razuvez::MethodEnv* env);

protected:
    void deliverSample(const SensorEventInfo& sample) override;
    SensorEventSource* createPlatformSource() override;
    const char* statusText(bool muted) const override;
};

} // namespace coreplayer::api
