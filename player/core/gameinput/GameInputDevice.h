#pragma once

// A connected game controller as the script classes use it: its names, its
// controls, whether script enabled it, and the cache of control samples
// script reads in one go. The platform's devices implement it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace coreplayer {

class GameInputControl;

class GameInputDevice {
public:
    // The most bytes of samples script may ask for.
    static constexpr uint32_t kMaxBufferBytes = 32000;

    virtual const std::string& id() const = 0;
    virtual const std::string& name() const = 0;
    virtual uint32_t numControls() const = 0;
    // Null out of range.
    virtual GameInputControl* gameInputControlAt(int32_t index) const = 0;

    virtual bool isEnabled() const = 0;
    // Only an announced device takes it.
    virtual void setEnabled(bool enabled) = 0;

    // Samples of the named controls, numSamples rows kept; false, nothing
    // cached, when the device is not enabled or an id names no control.
    virtual bool startCachingSamples(uint32_t numSamples, const std::vector<std::string>& ids) = 0;
    virtual void stopCachingSamples() = 0;
    // Milliseconds between samples; 0 samples once a frame.
    virtual uint32_t sampleInterval() const = 0;
    // A negative interval stores 0.
    virtual void setSampleInterval(int32_t milliseconds) = 0;
    // Whether samples are being cached.
    virtual bool caching() const = 0;
    // The held rows, oldest first, value by value, when a value came since
    // the last read; the cache is then emptied. Answers the rows handed.
    virtual uint32_t takeCachedSamples(const std::function<void(double value)>& write) = 0;

protected:
    ~GameInputDevice() = default;
};

} // namespace coreplayer
