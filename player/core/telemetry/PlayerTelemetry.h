#pragma once

// The player's side of its telemetry session: who is talking, which
// categories of detailed data the settings and the main movie allow, the
// player's memory and CPU every tick (only values that changed), the
// player's own commands, and what the movie's script sends and offers
// through the Telemetry class: custom metrics and commands.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "player/core/player/TelemetrySettings.h"
#include "player/core/telemetry/DisplayTelemetry.h"
#include "player/core/telemetry/TelemetryCommands.h"
#include "player/gpu/device3d/Context3DTelemetry.h"
#include "vm/core/Atom.h"

namespace razuvez {
class VmObject;
}

namespace coreplayer {

class CorePlayer;
class MemoryTelemetrySampler;
class PlayerToplevel;
class SecurityContext;
class Telemetry;
class TelemetryScriptCommands;

class PlayerTelemetry : public Context3DTelemetry, private TelemetryCommandHandler {
public:
    static constexpr size_t kMetricSlots = 39;
    // CPU use is sampled at most this often.
    static constexpr uint64_t kCpuSampleMicros = 100001;

    // The process's processor time in seconds per processor; tests give
    // their own.
    using CpuClock = double (*)();

    PlayerTelemetry(CorePlayer& player, Telemetry& session, const TelemetrySettings& settings,
                    CpuClock cpuClock = nullptr);
    ~PlayerTelemetry() override;
    PlayerTelemetry(const PlayerTelemetry&) = delete;
    PlayerTelemetry& operator=(const PlayerTelemetry&) = delete;

    void tickMetrics();
    // The main movie's EnableTelemetry tag: a digest that must match the
    // configured password's, or null for none.
    void startDetailedMetrics(const uint8_t* digest);
    // Sends the value under the name only when it changed since the last.
    void sendIfChanged(size_t index, const char* name, uint64_t value);

    uint32_t instanceNumber() const { return m_instanceNumber; }
    Telemetry& session() const { return m_session; }
    bool customMetricsActive() const { return m_customMetricsActive; }
    bool threeDActive() const { return m_threeDActive; }
    bool displayObjectsActive() const { return m_displayObjectsActive; }
    // Made for the player's VM core when the main movie starts the
    // allocation categories; null before and without them.
    MemoryTelemetrySampler* memorySampler() const { return m_memorySampler.get(); }
    // The session's connection failed or ended: the allocation traces,
    // which no peer will read, stop with it.
    void connectionLost();

    // ---- The 3D natives and devices ---------------------------------------------------
    // The call records go out while the "3D" category runs.
    bool isActive() const override;
    bool captures3D() const override { return m_threeDActive; }
    // The device's resource metrics are counts and bytes; ids 20 to 38.
    void sendMetric(int32_t id, const char* name, double value) override;
    void sendUInt(const char* name, uint32_t value) override;
    void sendText(const char* name, const char* text) override;
    // A script object goes by its address only while the allocation
    // categories run, as the memory records' ids do; 0 else.
    uint64_t recordId(const void* object) const override;
    void sendRecord(const char* name, TelemetryRecord& record) override;
    // The main display list's regions, and the ids of bitmap data.
    DisplayTelemetry& display() { return m_display; }

    // ---- The script's Telemetry class ------------------------------------------------
    // The value, converted to a stream value in the toplevel's world (its
    // getters run before the session writes), as a ".value" record; a
    // ".spanValue" record from start. False, with what the script raised,
    // when the conversion raised.
    bool sendCustomMetric(const char* name, razuvez::Atom value, PlayerToplevel* toplevel, razuvez::Atom& thrown);
    bool sendCustomSpanMetric(const char* name, uint64_t start, razuvez::Atom value, PlayerToplevel* toplevel,
                              razuvez::Atom& thrown);
    // The handler serves the name for the peer from now on, registered in the
    // session's command table (where a name keeps its first handler).
    void registerScriptCommand(const std::string& name, razuvez::VmObject* handler, SecurityContext* owner);
    void unregisterScriptCommand(const std::string& name);
    // Null for a name without a handler.
    razuvez::VmObject* scriptCommandHandler(const std::string& name) const;
    SecurityContext* scriptCommandOwner(const std::string& name) const;
    // ".sampler.calldepth": the depth of the script calls, when the core
    // has the telemetry's sampler.
    void sendScriptCallDepth();
    // The main movie's toplevel, made when needed; null without a main movie
    // or a VM core.
    PlayerToplevel* rootScriptEnvironment();

private:
    bool handle(TelemetryCommandCall& call) override;
    void sendPlayerInformation();
    void announceCategories();
    void sendMemoryMetrics();
    void sendCpuMetric();
    void sendCategoryStart(const char* name);
    void startMemoryTelemetry();
    bool handleScriptCommand(TelemetryCommandCall& call);

    CorePlayer& m_player;
    Telemetry& m_session;
    bool m_threeDConfigured;
    bool m_threeDActive = false;
    bool m_displayObjectsConfigured;
    bool m_displayObjectsActive = false;
    bool m_samplerConfigured;
    bool m_samplerActive = false;
    bool m_customMetricsActive = false;
    bool m_cpuConfigured;
    bool m_allocTracesConfigured;
    bool m_allocTracesActive = false;
    bool m_allAllocTracesConfigured;
    bool m_allAllocTracesActive = false;
    uint32_t m_allocTraceThreshold;
    TelemetrySettings::Digest m_passwordDigest;
    std::array<uint64_t, kMetricSlots> m_lastValues{};
    uint64_t m_lastCpuTime = 0;
    double m_lastCpuSeconds = 0;
    double m_lastCpuValue = 0;
    uint32_t m_instanceNumber;
    CpuClock m_cpuClock;
    std::unique_ptr<MemoryTelemetrySampler> m_memorySampler;
    DisplayTelemetry m_display;
    // Made with the first registration.
    std::unique_ptr<TelemetryScriptCommands> m_scriptCommands;
};

} // namespace coreplayer
