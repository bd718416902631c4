#pragma once

// The native part of a script Geolocation: the device's position, and the
// location permission script asks for and reads.

#include "api/sensors/SensorObject.h"

namespace razuvez {
class ClassClosure;
}

namespace coreplayer::api {

class GeolocationObject final : public SensorObject {
public:
    static constexpr int32_t kErrPermissionRequired = 3800;

    using SensorObject::SensorObject;

    // SecurityError 3205 outside the application and local-trusted sandboxes.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    static bool isSupported(razuvez::ClassClosure* classObject, razuvez::MethodEnv* env);
    // "unknown", "granted" or "denied".
    static razuvez::String* permissionStatus(razuvez::ClassClosure* classObject, razuvez::MethodEnv* env);
    // PermissionError 3800 without the location permission.
    static void checkPermission(razuvez::MethodEnv* env);
    // Starts the source, and with it the platform's question to the user.
    void requestPermission();

    bool permissionRequested() const override { return m_permissionRequested; }
    void deliverPermissionResult(bool granted) override;

protected:
    void deliverSample(const SensorEventInfo& sample) override;
    SensorEventSource* createPlatformSource() override;
    const char* statusText(bool muted) const override;

private:
    bool m_permissionRequested = false;
};

} // namespace coreplayer::api
