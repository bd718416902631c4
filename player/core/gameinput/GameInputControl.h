#pragma once

// One control of a game controller as the script classes read it: its id,
// its limits and the value the last frame delivered. The platform's
// controls implement it; the script objects above the player reach them
// through it.

#include <cstdint>
#include <string>

namespace coreplayer {

class GameInputDevice;

class GameInputControl {
public:
    virtual const std::string& id() const = 0;
    // Its place in the control table.
    virtual int32_t index() const = 0;
    virtual double value() const = 0;
    virtual double minValue() const = 0;
    virtual double maxValue() const = 0;
    virtual GameInputDevice& gameInputDevice() const = 0;

protected:
    ~GameInputControl() = default;
};

} // namespace coreplayer
