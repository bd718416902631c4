/*
 * Binds a game controller's elements to control objects and passes their changes on to script.
 * Handlers store pending values as they arrive; the frame's update delivers them to a listener.
 * Caching records rows of chosen controls, once a frame at interval 0 or from a timer on the
 * player's interval manager otherwise. The device must be announced before it can be enabled, and
 * enabled before caching starts. Detaching cuts the link to the controller, while the controls
 * stay until the device is destroyed.
 */
#include "platform/ios/devices/CTGameInputDevice.h"

#include <atomic>

#include "platform/ios/devices/CTTimerMgr.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/IntervalMgr.h"

namespace vyr {

namespace {

using Element = host::GameController::Element;

// Shared by all devices of the process, so two controllers with the same name still get different
// ids.
std::atomic<int32_t> g_serial{0};

// Indexed by the profile number, 0 to 2.
constexpr uint32_t kControlsOfProfile[3] = {7, 11, 17};

// The units of UTF-8 text as UTF-16 has them; a broken sequence is one
// unit of its lead byte.
std::u16string utf16Of(const std::string& text)
{
    std::u16string units;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the sequence's length: 0xC3 starts two bytes, 0xF0 four. A
        // stray continuation byte gives 0 and is handled as broken.
        const int32_t length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : lead >> 3 == 30 ? 4 : 0;
        bool whole = length > 0 && i + length <= text.size();
        char32_t point = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (int32_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            whole = next >> 6 == 2;
            point = (point << 6) | (next & 0x3F);
        }
        if (!whole) {
            // Moves on by a single byte, so the bytes after a broken lead are tried as sequences
            // of their own.
            units.push_back(lead);
            ++i;
            continue;
        }
        // Points above 0xFFFF need a surrogate pair: 0x1F3AE less 0x10000 is 0xF3AE, which splits
        // into 0xD83C and 0xDFAE.
        if (point > 0xFFFF) {
            point -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(point));
        }
        i += length;
    }
    return units;
}

} // namespace

// The id is built from the name, so the name must stay declared first. Handlers go on last, since
// they hold references to the controls.
CTGameInputDevice::CTGameInputDevice(host::GameController& controller, coreplayer::CorePlayer* player)
    : m_controller(&controller),
      m_player(player),
      m_name(nameOfUtf8(controller.vendorName())),
      m_id(m_name + "_" + std::to_string(g_serial.fetch_add(1))),
      m_profile(static_cast<int32_t>(controller.profile()))
{
    for (uint32_t index = 0; index < kControlsOfProfile[m_profile]; ++index)
        m_controls.push_back(std::make_unique<CTGameInputControl>(*this, static_cast<int32_t>(index)));
    installHandlers();
}

// The handlers refer to the controls and the timer to this device, so both are cut off before the
// members are destroyed.
CTGameInputDevice::~CTGameInputDevice()
{
    stopCachingSamples();
    detach();
}

std::string CTGameInputDevice::nameOfUtf8(const std::string& vendor) { return nameOf(utf16Of(vendor)); }

std::string CTGameInputDevice::nameOf(const std::u16string& vendor)
{
    if (vendor.empty())
        return "MFi Device";
    std::string name;
    for (char16_t unit : vendor) {
        const auto byte = static_cast<unsigned char>(unit & 0xFF);
        // The low byte alone decides: U+00E9 becomes '?', while U+0141 becomes 'A'.
        name.push_back(byte == '/' ? '-' : byte > 0x7E ? '?' : byte < 0x20 ? ' ' : static_cast<char>(byte));
    }
    return name;
}

void CTGameInputDevice::installHandlers()
{
    CTGameInputControl& pause = *m_controls[0];
    m_controller->setValueChangedHandler(host::GameController::kPause, [&pause](float) { pause.receivePress(); });
    // A controller of no known profile tells only its pause presses.
    if (m_profile == 0)
        return;
    // Table index and element number are the same from 1 on; reordering one without the other
    // would connect the wrong controls.
    for (size_t index = 1; index < m_controls.size(); ++index) {
        CTGameInputControl& control = *m_controls[index];
        m_controller->setValueChangedHandler(static_cast<Element>(index),
                                             [&control](float value) { control.receive(value); });
    }
}

CTGameInputControl* CTGameInputDevice::getControlAt(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(m_controls.size()))
        return nullptr;
    return m_controls[index].get();
}

// Ignored until the device is announced. The controls carry their own flag, which their delivery
// checks.
void CTGameInputDevice::setEnabled(bool enabled)
{
    if (!m_announced)
        return;
    for (const auto& control : m_controls)
        control->setEnabled(enabled);
    m_enabled = enabled;
}

// Needs an enabled device and ends earlier caching first. An unknown id fails the whole request
// and leaves caching stopped. The ids' order is the column order, and an id given twice fills two
// columns.
bool CTGameInputDevice::startCachingSamples(uint32_t numSamples, const std::vector<std::string>& ids)
{
    if (!m_enabled)
        return false;
    stopCachingSamples();
    for (const std::string& id : ids) {
        CTGameInputControl* found = nullptr;
        for (const auto& control : m_controls) {
            if (control->id() == id) {
                found = control.get();
                break;
            }
        }
        if (!found) {
            m_cached.clear();
            return false;
        }
        m_cached.push_back(found);
    }
    m_cache.start(static_cast<uint32_t>(m_cached.size()), numSamples);
    if (m_sampleInterval > 0)
        startSampleTimer();
    return true;
}

// Does nothing while a timer runs. The interval manager owns the timer; the device keeps a plain
// pointer to it.
void CTGameInputDevice::startSampleTimer()
{
    if (!m_player || m_sampleTimer)
        return;
    auto* timer = new CTTimerMgr(*m_player, *this, m_sampleInterval);
    m_sampleTimerId = m_player->intervals().add(timer);
    // No id left: the manager deleted it, which told this device.
    if (m_sampleTimerId != 0)
        m_sampleTimer = timer;
}

// A timer that is not the current one is ignored, such as one deleted before its pointer was
// stored.
void CTGameInputDevice::sampleTimerGone(const CTTimerMgr* timer)
{
    if (timer == m_sampleTimer) {
        m_sampleTimer = nullptr;
        m_sampleTimerId = 0;
    }
}

void CTGameInputDevice::stopCachingSamples()
{
    if (CTTimerMgr* timer = m_sampleTimer) {
        // Forgotten before it is detached, so a notice about this timer arriving meanwhile matches
        // nothing.
        m_sampleTimer = nullptr;
        m_sampleTimerId = 0;
        timer->detach();
    }
    m_cache.stop();
    m_cached.clear();
}

uint32_t CTGameInputDevice::takeCachedSamples(const std::function<void(double value)>& write)
{
    const uint32_t rows = m_cache.take(write);
    m_dirty = false;
    return rows;
}

// Takes the pending values, so a sample can hold a value script has not yet been given. Without a
// free row the sample is dropped.
void CTGameInputDevice::recordSample()
{
    double* row = m_cache.nextRow();
    if (!row)
        return;
    for (size_t column = 0; column < m_cached.size(); ++column)
        row[column] = m_cached[column]->pendingValue();
}

void CTGameInputDevice::update(const ChangeListener& changed)
{
    if (!m_enabled)
        return;
    for (const auto& control : m_controls) {
        // Delivery comes first in the test, so the value moves even without a listener. If the
        // listener disables the device, the remaining controls keep their changes for later.
        if (control->deliver() && changed)
            changed(*control);
    }
    // With a positive interval the timer takes the samples, and recording here too would add extra
    // rows.
    if (m_cache.active() && m_sampleInterval == 0)
        recordSample();
}

// May run twice, at the disconnect and again from the destructor; the null controller skips the
// handlers the second time.
void CTGameInputDevice::detach()
{
    if (m_controller) {
        for (int32_t element = 0; element < host::GameController::kElementCount; ++element)
            m_controller->setValueChangedHandler(static_cast<Element>(element), nullptr);
        m_controller = nullptr;
    }
    // Disabling must come before the announced mark is cleared, as it is ignored on an unannounced
    // device.
    setEnabled(false);
    m_announced = false;
}

} // namespace vyr
