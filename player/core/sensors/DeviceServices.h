#pragma once

// The device's services of the process: which sensors the device has, and
// the one source of each kind, made on first need. The accelerometer's
// source goes when its last object leaves it; the others stay until the
// services go. A platform installs services of its own that make sources
// driving its sensors; until then the device has none.

#include <cstdint>

namespace coreplayer {

class CorePlayer;
class SensorEventSource;

class DeviceServices {
public:
    DeviceServices() = default;
    virtual ~DeviceServices();
    DeviceServices(const DeviceServices&) = delete;
    DeviceServices& operator=(const DeviceServices&) = delete;

    // The installed services, else a device without sensors.
    static DeviceServices& current();
    // The caller keeps the services; null brings back the default.
    static void setCurrent(DeviceServices* services);

    virtual bool isAccelerometerSupported() { return m_hasAccelerometer; }
    virtual bool isGeolocationSupported() { return m_hasGeolocation; }
    virtual bool isDeviceRotationSupported() { return m_hasDeviceRotation; }
    // The cached source, else hands the source back and deletes it.
    virtual void releaseSource(SensorEventSource* source);
    // The platform's location authorization: 0 not determined, 1
    // restricted, 2 denied, 3 always, 4 when in use.
    virtual int32_t locationAuthorization() { return 0; }
    // The shortest update interval a sensor object may ask for, in milliseconds.
    virtual double minimumSensorInterval() const { return 0; }

    // The cached source, made on first use: the platform's, else one of the
    // kind while the device has the capability; null without either.
    SensorEventSource* getAccelerometerSource();
    SensorEventSource* getGeolocationSource();
    SensorEventSource* getDeviceRotationSource();

    // The player goes: its objects leave every source, whose pointers to
    // them would dangle once its collector frees them.
    void forgetPlayer(const CorePlayer* player);

    bool hasAccelerometer() const { return m_hasAccelerometer; }
    bool hasGeolocation() const { return m_hasGeolocation; }
    bool hasDeviceRotation() const { return m_hasDeviceRotation; }
    void setCapabilities(bool accelerometer, bool geolocation, bool deviceRotation);

protected:
    // The accelerometer's source while one is cached; nothing made.
    SensorEventSource* cachedAccelerometerSource() const { return m_accelerometerSource; }
    virtual SensorEventSource* createAccelerometerSource() { return nullptr; }
    virtual SensorEventSource* createGeolocationSource() { return nullptr; }
    virtual SensorEventSource* createDeviceRotationSource() { return nullptr; }

private:
    static void forgetPlayerIn(SensorEventSource* source, const CorePlayer* player);

    SensorEventSource* m_deviceRotationSource = nullptr;
    bool m_hasDeviceRotation = false;
    SensorEventSource* m_accelerometerSource = nullptr;
    SensorEventSource* m_geolocationSource = nullptr;
    bool m_hasAccelerometer = false;
    bool m_hasGeolocation = false;
};

} // namespace coreplayer
