#pragma once

// The one platform source of a sensor kind that every script object of that
// kind shares. It keeps only the latest sample; the objects poll it on
// timers of their own. The list of objects decides when the platform
// delivers: from the first object listed to the last one gone, at the
// smallest interval any of them asked for when it was last recomputed.
// Everything here runs on the player's thread.

#include <cstdint>
#include <memory>

#include "player/core/player/PlayerEntryGuard.h"
#include "player/core/sensors/SensorEventInfo.h"
#include "player/core/sensors/UnsafeSensorObjectList.h"

namespace coreplayer {

class DeviceServices;
class SensorSubscriber;

class SensorEventSource {
public:
    // The interval of a source nobody is listed with: a day.
    static constexpr double kIdleInterval = 86400000;

    // What made an object register: a "permissionStatus" listener starts
    // nothing; the first counted object starts the platform.
    enum class Registration { kCounted, kPermissionStatus };

    SensorEventSource(DeviceServices& services, int32_t valueCount);
    virtual ~SensorEventSource();
    SensorEventSource(const SensorEventSource&) = delete;
    SensorEventSource& operator=(const SensorEventSource&) = delete;

    virtual void addSensorObject(SensorSubscriber* object, Registration registration);
    virtual bool isMuted() { return isMutedByPlayer() || isMutedByPlatform(); }
    virtual SensorEventInfo* sampleInfo() { return m_info.get(); }
    // May hand the source back to the services, which may delete it: the
    // caller must not use the source afterwards.
    virtual void removeSensorObject(SensorSubscriber* object);
    virtual void recomputeInterval();
    virtual void setSample(const SensorEventInfo& sample) { m_info->copy(sample); }
    virtual void start() {}
    virtual void applyInterval() {}
    virtual bool isMutedByPlayer() { return false; }
    virtual bool isMutedByPlatform() { return false; }
    virtual void stop() {}
    virtual void requestPermission() {}

    double interval() const { return m_interval; }
    const UnsafeSensorObjectList& objects() const { return m_objects; }
    DeviceServices& services() const { return m_services; }

protected:
    // The body runs inside the entry guard of the first listed object's
    // player. False when no object is listed, it has no player, or the
    // guard refused: a teardown that ran may have deleted this source, so a
    // caller told false returns at once.
    template <typename F>
    bool runInFirstPlayer(F& body)
    {
        CorePlayer* player = firstPlayer();
        return player && PlayerEntryGuard::run(*player, body);
    }

private:
    CorePlayer* firstPlayer() const;

    DeviceServices& m_services;
    UnsafeSensorObjectList m_objects;
    double m_interval = kIdleInterval;
    // A counted object started the platform; cleared when the last one goes.
    bool m_started = false;
    std::unique_ptr<SensorEventInfo> m_info;
};

} // namespace coreplayer
