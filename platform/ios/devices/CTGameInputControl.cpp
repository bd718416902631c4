/*
 * Holds the state of one controller element between the controller's callbacks and the frame's
 * delivery. Callbacks write a pending value and a changed mark; delivery moves the pending value
 * to the one script reads. The index into the name table settles a control's kind, id, limits and
 * sign.
 */
#include "platform/ios/devices/CTGameInputControl.h"

#include "platform/ios/devices/CTGameInputDevice.h"

namespace vyr {

namespace {

constexpr const char* kNames[CTGameInputControl::kControlKinds] = {
    "Pause Button",    "DirectionPad",    "DirectionPad",    "DirectionPad",     "DirectionPad",     "Button A",
    "Button X",        "Button B",        "Button Y",        "Left Shoulder",    "Right Shoulder",   "Left Thumbstick",
    "Left Thumbstick", "Right Thumbstick", "Right Thumbstick", "Left Trigger", "Right Trigger",
};

CTGameInputControl::Kind kindOf(int32_t index)
{
    if (index >= 11 && index <= 14)
        return CTGameInputControl::kAxis;
    if (index >= 1 && index <= 4)
        return CTGameInputControl::kDirection;
    return CTGameInputControl::kButton;
}

// The index picks the suffix: 3 gives "DirectionPad Left", 12 gives "Left Thumbstick Y Axis".
std::string idOf(int32_t index, CTGameInputControl::Kind kind)
{
    std::string id = kNames[index];
    if (kind == CTGameInputControl::kDirection)
        id += index == 1 ? " Up" : index == 2 ? " Down" : index == 3 ? " Left" : " Right";
    else if (kind == CTGameInputControl::kAxis)
        id += index == 11 || index == 13 ? " X Axis" : " Y Axis";
    return id;
}

} // namespace

// The id is built from the kind, so the kind must stay declared before it. Up and left run from -1
// to 0, matching their negated values.
CTGameInputControl::CTGameInputControl(CTGameInputDevice& device, int32_t index)
    : m_device(device), m_index(index), m_kind(kindOf(index)), m_id(idOf(index, m_kind))
{
    if (m_kind == kAxis)
        m_min = -1;
    if (index == 1 || index == 3) {
        m_min = -1;
        m_max = 0;
    }
}

coreplayer::GameInputDevice& CTGameInputControl::gameInputDevice() const { return m_device; }

bool CTGameInputControl::negated() const { return m_index == 1 || m_index == 3 || m_index == 12 || m_index == 14; }

// Values that go from 0 to 1 and back between two frames leave the mark set, so the control is
// still delivered, with 0.
void CTGameInputControl::receive(float value)
{
    const double received = negated() ? -double(value) : double(value);
    if (received != m_pendingValue) {
        m_changed = true;
        m_pendingValue = received;
    }
    m_device.markDirty();
}

// Marks a change without comparing, as the pending value stays 1 after the first press and a
// second would go unnoticed.
void CTGameInputControl::receivePress()
{
    m_changed = true;
    m_pendingValue = 1.0;
    m_device.markDirty();
}

// A disabled control keeps its mark, so the change is delivered once it is enabled.
bool CTGameInputControl::deliver()
{
    if (!m_enabled || !m_changed)
        return false;
    m_changed = false;
    m_value = m_pendingValue;
    return true;
}

} // namespace vyr
