#pragma once

// A connected game controller as script sees it: a sanitised name, an id of
// that name and the process's serial, and a prefix of the control table (17
// controls with the extended profile, 11 with the standard one, 7 else).
// The controller's handlers only note values; each frame's update moves the
// changed values of an enabled device into its controls and tells each one,
// and with a sample interval of 0 records a sample of the cached controls.
// Everything here runs on the player's thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/gamecontroller/GameController.h"
#include "player/core/gameinput/GameInputDevice.h"
#include "platform/ios/devices/CTGameInputControl.h"
#include "platform/ios/devices/GameInputSampleCache.h"

namespace coreplayer {
class CorePlayer;
}

namespace vyr {

class CTTimerMgr;

class CTGameInputDevice final : public coreplayer::GameInputDevice {
public:
    using ChangeListener = std::function<void(CTGameInputControl& control)>;

    // Samples at an interval run on the player's timers; without a player
    // they are taken once a frame only.
    CTGameInputDevice(host::GameController& controller, coreplayer::CorePlayer* player);
    ~CTGameInputDevice();
    CTGameInputDevice(const CTGameInputDevice&) = delete;
    CTGameInputDevice& operator=(const CTGameInputDevice&) = delete;

    // The vendor's name as script shows it: "MFi Device" for none, each unit
    // cut to its low byte, '/' a '-', bytes above '~' a '?', control bytes
    // a space.
    static std::string nameOf(const std::u16string& vendor);
    static std::string nameOfUtf8(const std::string& vendor);

    const std::string& id() const override { return m_id; }
    const std::string& name() const override { return m_name; }
    // 2 extended, 1 standard, 0 other.
    int32_t profile() const { return m_profile; }
    uint32_t numControls() const override { return static_cast<uint32_t>(m_controls.size()); }
    // Null out of range.
    CTGameInputControl* getControlAt(int32_t index) const;
    coreplayer::GameInputControl* gameInputControlAt(int32_t index) const override { return getControlAt(index); }
    // Null once the controller went.
    host::GameController* controller() const { return m_controller; }

    bool announced() const { return m_announced; }
    void setAnnounced(bool announced) { m_announced = announced; }
    bool isEnabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override;

    bool startCachingSamples(uint32_t numSamples, const std::vector<std::string>& ids) override;
    void stopCachingSamples() override;
    uint32_t sampleInterval() const override { return m_sampleInterval; }
    void setSampleInterval(int32_t milliseconds) override
    {
        m_sampleInterval = milliseconds < 0 ? 0 : milliseconds;
    }
    bool caching() const override { return m_cache.active(); }
    uint32_t takeCachedSamples(const std::function<void(double value)>& write) override;
    // One row of the cached controls' last values.
    void recordSample();
    // The sample timer while one runs.
    CTTimerMgr* sampleTimer() const { return m_sampleTimer; }
    // The player's timers deleted the sample timer.
    void sampleTimerGone(const CTTimerMgr* timer);
    const GameInputSampleCache& cache() const { return m_cache; }

    void markDirty()
    {
        m_dirty = true;
        m_cache.markChanged();
    }
    bool dirty() const { return m_dirty; }

    // The frame's delivery: each changed control of an enabled device takes
    // its value and is told to the listener.
    void update(const ChangeListener& changed);
    // The controller goes (at its disconnect notice, before the center
    // deletes it): its handlers are taken off, the device disabled and no
    // longer announced.
    void detach();

private:
    void installHandlers();
    void startSampleTimer();

    host::GameController* m_controller;
    coreplayer::CorePlayer* m_player;
    CTTimerMgr* m_sampleTimer = nullptr;
    int32_t m_sampleTimerId = 0;
    std::string m_name;
    std::string m_id;
    int32_t m_profile;
    std::vector<std::unique_ptr<CTGameInputControl>> m_controls;
    std::vector<CTGameInputControl*> m_cached;
    GameInputSampleCache m_cache;
    uint32_t m_sampleInterval = 0;
    bool m_enabled = false;
    bool m_announced = false;
    bool m_dirty = false;
};

} // namespace vyr
