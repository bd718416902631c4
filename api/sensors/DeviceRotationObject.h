#pragma once

// The native part of a script DeviceRotation: the device's rotation: roll, pitch and yaw in degrees and its attitude quaternion.

#include "api/sensors/SensorObject.h"

namespace razuvez {
class ClassClosure;
}

namespace coreplayer::api {

class DeviceRotationObject final : public SensorObject {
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
