#pragma once

// What a sensor source needs of a script object listed with it. The script
// objects live above the player, so the source reaches them through this.

namespace coreplayer {

class CorePlayer;

class SensorSubscriber {
public:
    // The interval the object's script asked for, in milliseconds.
    virtual double requestedInterval() const = 0;
    // The player of the object's code; null once it has none.
    virtual CorePlayer* sensorPlayer() const = 0;
    // A "status" event telling the sensor's muted state.
    virtual void dispatchStatus(bool muted) = 0;
    // Whether the object asked for the location permission and awaits the answer.
    virtual bool permissionRequested() const { return false; }
    // The answer to that request, as a "permissionStatus" event.
    virtual void deliverPermissionResult(bool granted) {}
    // The object's player went and the source let it go: it must not use
    // the source again.
    virtual void sourceForgotten() = 0;

protected:
    ~SensorSubscriber() = default;
};

} // namespace coreplayer
