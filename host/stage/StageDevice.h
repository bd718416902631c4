#pragma once

#include <cstdint>

namespace host {

// What the device answers a stage: whether the stage turns with the device,
// whether the device's settings let content take the full screen, and how
// the device is held. A headless device turns, allows full screen and is
// held upright.
class StageDevice {
public:
    enum Orientation : int32_t { kDefault = 0, kRotatedRight = 1, kRotatedLeft = 2, kUpsideDown = 3, kUnknown = 4 };

    virtual ~StageDevice() = default;

    bool supportsOrientationChange() const { return m_supportsOrientationChange; }
    void setSupportsOrientationChange(bool on) { m_supportsOrientationChange = on; }
    bool fullScreenAllowed() const { return m_fullScreenAllowed; }
    void setFullScreenAllowed(bool on) { m_fullScreenAllowed = on; }
    Orientation deviceOrientation() const { return m_deviceOrientation; }
    void setDeviceOrientation(Orientation orientation) { m_deviceOrientation = orientation; }

    // Whether turning from one orientation to the other swaps the stage's
    // width and height: an upright one and a turned one; unknown swaps nothing.
    static bool swapsSides(Orientation from, Orientation to);

    static StageDevice& current();
    // A device that outlives its use; null brings the process's own back.
    static void install(StageDevice* device);

private:
    bool m_supportsOrientationChange = true;
    bool m_fullScreenAllowed = true;
    Orientation m_deviceOrientation = kDefault;
};

} // namespace host
