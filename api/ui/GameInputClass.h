#pragma once

// The class object of GameInput: the script side of the player's game
// controllers. It hears the controllers come and go (as the announcer of the
// player's GameInput), keeps the GameInput instances weakly as the
// listeners of "deviceAdded" and "deviceRemoved", and keeps the script
// object of each announced device that got one. A device gets its script
// object when it is announced while a GameInput instance lives; the object
// loses its native when the device goes.

#include <cstdint>

#include "player/core/gameinput/GameInputAnnouncer.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/gc/RCList.h"
#include "vm/gc/WeakRefList.h"

namespace razuvez {
class MethodEnv;
class Toplevel;
} // namespace razuvez

namespace coreplayer {
class GameInput;
}

namespace coreplayer::api {

class GameInputDeviceObject;

class GameInputClass final : public razuvez::ClassClosure, public GameInputAnnouncer {
public:
    static constexpr int32_t kErrIndexOutOfRange = 1506;

    explicit GameInputClass(razuvez::DispatchTable* classTable);
    ~GameInputClass() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // Made with the player's game controllers when the player is its
    // process's main player and has them.
    static razuvez::ClassClosure* createClass(razuvez::DispatchTable* classTable);
    static GameInputClass* of(razuvez::Toplevel* toplevel);

    GameInput* manager() const { return m_manager; }
    // A new GameInput instance hears the devices from now on.
    void addListener(razuvez::VmObject* instance);

    // ---- Static natives ---------------------------------------------------------------

    // 0 without the controllers or before any GameInput instance was made.
    static int32_t numDevices(GameInputClass* self, razuvez::MethodEnv* env);
    // True for content from the first version with controllers on.
    static bool isSupported(GameInputClass* self, razuvez::MethodEnv* env);
    // RangeError 1506 out of range; null for a device announced while no
    // GameInput instance lived.
    static GameInputDeviceObject* getDeviceAt(GameInputClass* self, int32_t index, razuvez::MethodEnv* env);

    // ---- GameInputAnnouncer --------------------------------------------------------------

    void deviceAdded(GameInputDevice& device) override;
    void deviceDetached(GameInputDevice& device) override;
    void deviceRemoved(GameInputDevice& device) override;
    void controlChanged(GameInputControl& control) override;
    void gameInputGone() override { m_manager = nullptr; }

private:
    // The script object of the device; null when it has none.
    GameInputDeviceObject* objectOf(const GameInputDevice& device) const;
    // Tells each living listener of the device.
    void tellListeners(int32_t typeIndex, GameInputDeviceObject* device);

    GameInput* m_manager = nullptr;
    TVgc::WeakRefList<razuvez::VmObject> m_listeners;
    TVgc::RCList<GameInputDeviceObject> m_devices;
};

} // namespace coreplayer::api
