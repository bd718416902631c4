#pragma once

// One control of a game controller: its place in the control table, its
// limits, the value script reads and the last one the controller gave.

#include <cstdint>
#include <string>

#include "player/core/gameinput/GameInputControl.h"

namespace vyr {

class CTGameInputDevice;

class CTGameInputControl final : public coreplayer::GameInputControl {
public:
    enum Kind : int32_t { kButton = 0, kAxis = 1, kDirection = 2 };
    static constexpr int32_t kControlKinds = 17;

    CTGameInputControl(CTGameInputDevice& device, int32_t index);

    CTGameInputDevice& device() const { return m_device; }
    coreplayer::GameInputDevice& gameInputDevice() const override;
    int32_t index() const override { return m_index; }
    Kind kind() const { return m_kind; }
    const std::string& id() const override { return m_id; }
    double value() const override { return m_value; }
    double pendingValue() const { return m_pendingValue; }
    double minValue() const override { return m_min; }
    double maxValue() const override { return m_max; }
    bool changed() const { return m_changed; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // The controller's value of the element: the d-pad's up and left and the
    // sticks' y axes are told the other way round. The device hears of it
    // in every case.
    void receive(float value);
    // The pause element was pressed.
    void receivePress();
    // The pending value becomes the value; false when nothing changed.
    bool deliver();

private:
    bool negated() const;

    CTGameInputDevice& m_device;
    int32_t m_index;
    Kind m_kind;
    double m_value = 0;
    double m_pendingValue = 0;
    double m_min = 0;
    double m_max = 1;
    bool m_changed = false;
    bool m_enabled = false;
    std::string m_id;
};

} // namespace vyr
