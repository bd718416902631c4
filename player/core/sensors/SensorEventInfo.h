#pragma once

// The latest sample of a sensor source: the platform's time stamp in
// milliseconds, then the kind's values. A value the platform has not given
// yet is NaN, so a fresh record never compares as newer than anything.

#include <cstdint>

namespace coreplayer {

class SensorEventInfo {
public:
    static constexpr int32_t kMostValues = 8;

    // The kinds' layouts, the time stamp first in each.
    enum Accelerometer : int32_t { kAccelTimestamp, kAccelX, kAccelY, kAccelZ, kAccelCount };
    enum Geolocation : int32_t {
        kGeoTimestamp,
        kGeoLatitude,
        kGeoLongitude,
        kGeoAltitude,
        kGeoHorizontalAccuracy,
        kGeoVerticalAccuracy,
        kGeoSpeed,
        kGeoHeading,
        kGeoCount
    };
    enum DeviceRotation : int32_t {
        kRotTimestamp,
        kRotRoll,
        kRotYaw,
        kRotPitch,
        kRotW,
        kRotX,
        kRotY,
        kRotZ,
        kRotCount
    };

    explicit SensorEventInfo(int32_t valueCount);
    virtual ~SensorEventInfo() = default;

    virtual void reset();
    // The values of a record of the same kind.
    virtual void copy(const SensorEventInfo& other);

    int32_t valueCount() const { return m_valueCount; }
    double value(int32_t index) const { return m_values[index]; }
    void setValue(int32_t index, double value) { m_values[index] = value; }
    double timestamp() const { return m_values[0]; }
    void setTimestamp(double ms) { m_values[0] = ms; }

private:
    int32_t m_valueCount;
    double m_values[kMostValues];
};

} // namespace coreplayer
