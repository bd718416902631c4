#pragma once

// The native part shared by Accelerometer, DeviceRotation and Geolocation.
// The object lists itself with the one source of its kind while script
// listens to it, and polls the source's latest sample on a delivery timer
// of its own while it has "update" listeners, dispatching a sample only
// when it is newer than the last one it dispatched. Its time stamps count
// on the getTimer clock from its own first sample.
//
// An object holds its source only while listed with it: the accelerometer's
// source goes when the last listed object leaves, so an unlisted object
// asks the device services afresh each time it needs one.

#include <cstdint>

#include "api/events/EventDispatcherObject.h"
#include "player/core/sensors/SensorSubscriber.h"

namespace coreplayer {
class SensorEventInfo;
class SensorEventSource;
}

namespace coreplayer::api {

class SensorDeliveryTimer;

class SensorObject : public EventDispatcherObject, public SensorSubscriber {
public:
    static constexpr double kDefaultInterval = 100;
    static constexpr int32_t kErrInvalidArgument = 1508;

    SensorObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate, CorePlayer* player);
    ~SensorObject() override;

    // SecurityError 3205 unless the running code is the application's or
    // local trusted content.
    static void checkSandbox(razuvez::Toplevel* toplevel);
    // The interval script asked for as whole milliseconds: NaN and -0 give
    // 0, values from 2^32 on give 4294967295.
    static uint32_t saturatedMilliseconds(double interval);

    void listenerAdded(razuvez::String* type) override;
    void listenerRemoved(razuvez::String* type) override;

    // One firing of the delivery timer.
    void poll();
    // Muted when no source can be had; reading it lists the object nowhere.
    bool muted();
    // ArgumentError 1508 naming "interval" below 0; restarts delivery.
    void setRequestedUpdateInterval(double interval);

    SensorEventSource* source() const { return m_source; }
    SensorDeliveryTimer* deliveryTimer() const { return m_deliveryTimer; }
    uint32_t statusListenerCount() const { return m_statusListenerCount; }
    uint32_t updateListenerCount() const { return m_updateListenerCount; }
    // The timer tells the object it goes.
    void forgetDeliveryTimer(const SensorDeliveryTimer* timer);

    // ---- SensorSubscriber ---------------------------------------------------------------

    double requestedInterval() const override { return m_requestedInterval; }
    CorePlayer* sensorPlayer() const override { return m_player; }
    void dispatchStatus(bool muted) override;
    void sourceForgotten() override { m_source = nullptr; }

protected:
    // Builds and dispatches the class's "update" event from the sample.
    virtual void deliverSample(const SensorEventInfo& sample) = 0;
    // The source of the class's kind from the device services; null when
    // the device has none.
    virtual SensorEventSource* createPlatformSource() = 0;
    virtual const char* statusText(bool muted) const = 0;

    razuvez::String* constantString(int32_t index) const;
    PlayerVmCore* vmCore() const;

private:
    void startDelivery();
    void stopDelivery();
    // The sample with its time stamp moved onto this object's getTimer base.
    void deliverRebased(const SensorEventInfo& sample);

    CorePlayer* m_player;
    SensorEventSource* m_source = nullptr;
    SensorDeliveryTimer* m_deliveryTimer = nullptr;
    double m_timeBase = 0;
    double m_requestedInterval = kDefaultInterval;
    double m_sampleBase = 0;
    double m_lastSampleTime = 0;
    uint32_t m_statusListenerCount = 0;
    uint32_t m_updateListenerCount = 0;
    bool m_firstSample = true;
};

} // namespace coreplayer::api
