#pragma once

// The older engine's Microphone object of one microphone instance, which
// both script engines see, and the script Microphone object last handed
// out for it: the instance's events reach script through here. Script
// content hears events on its Microphone object, older content the
// object's "onActivity".

#include <atomic>
#include <cstdint>

#include "player/core/player/ScriptAtom.h"
#include "player/core/sensors/PermissionAsks.h"
#include "player/media/microphone/MicrophoneInstance.h"
#include "vm/gc/GCRoot.h"

namespace razuvez {
class VmObject;
} // namespace razuvez

namespace coreplayer {

class CorePlayer;
class ScriptObject;

// What the script Microphone object that events go to hears.
class MicrophoneScriptEvents {
public:
    virtual bool hearsSampleData() = 0;
    virtual void dispatchActivity(bool activating) = 0;
    virtual void dispatchUnavailable() = 0;
    // Samples as floats of -1 to 1 from the position on.
    virtual void dispatchSampleData(const float* samples, int32_t count, int32_t position) = 0;
    // The answer to a permission request, as a status string index.
    virtual void dispatchPermissionStatus(int32_t status) = 0;
    // A codec text the device does not know.
    virtual void dispatchCodecError() = 0;

protected:
    ~MicrophoneScriptEvents() = default;
};

class OlderMicrophone final : public TVgc::GCRoot, public MicrophoneScriptSide {
public:
    OlderMicrophone(CorePlayer& player, MicrophoneInstance& instance);
    ~OlderMicrophone() override;

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    ScriptObject* object() const { return m_object; }
    // The player's instance behind an older value, or null when the value
    // is no microphone object of one of its instances.
    static MicrophoneInstance* instanceOf(CorePlayer& player, ScriptAtom value);
    static MicrophoneInstance* instanceOf(CorePlayer& player, const ScriptObject* object);
    // The older half of an instance of a player's manager, which gives
    // every instance it makes one.
    static OlderMicrophone* of(MicrophoneInstance& instance);

    // The newest script object replaces the one before; events go to it.
    void setScriptMicrophone(razuvez::VmObject* object, MicrophoneScriptEvents* events);
    MicrophoneScriptEvents* scriptEvents() const { return m_script ? m_events : nullptr; }
    // Asks for the microphone permission; the answer goes to the script
    // object of that moment.
    void requestPermission();

    // ---- MicrophoneScriptSide ----
    bool hasScriptObject() const override { return m_hasScript.load(); }
    bool hasSampleDataListener() const override;
    void activity(bool active) override;
    void unavailable() override;
    void sampleData(const float* samples, int32_t count, int32_t position) override;

private:
    void permissionAnswered(int32_t status);

    CorePlayer& m_player;
    ScriptObject* m_object = nullptr;
    ScriptAtom m_objectSlot = ScriptAtom::undefined();
    // Counted as well as traced: the zero-count reap frees what only a
    // root holds.
    razuvez::VmObject* m_script = nullptr;
    MicrophoneScriptEvents* m_events = nullptr;
    std::atomic<bool> m_hasScript{false};
    // Requests the service still holds; they outlive the instance if need be.
    PermissionAsks m_asks{[this](int32_t status) { permissionAnswered(status); }};
};

} // namespace coreplayer
