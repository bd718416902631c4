#pragma once

// The native part of a script GameInputControl: one control of a game
// controller, until the controller goes. It dispatches "change" from the
// frame's delivery whenever the controller changed its value.

#include <cstdint>

#include "api/events/EventDispatcherObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
class Toplevel;
} // namespace razuvez

namespace coreplayer {
class GameInputControl;
}

namespace coreplayer::api {

class GameInputDeviceObject;

class GameInputControlObject final : public EventDispatcherObject {
public:
    GameInputControlObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~GameInputControlObject() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    // A new script object of the control of the device's object, made
    // through its class.
    static GameInputControlObject* create(razuvez::Toplevel* toplevel, GameInputControl& control,
                                          GameInputDeviceObject* device);

    GameInputControl* native() const { return m_control; }
    void detach();

    // ---- Natives ---------------------------------------------------------------------

    // IOError 2037 while the device is not enabled.
    static double value(GameInputControlObject* self, razuvez::MethodEnv* env);
    static double minValue(GameInputControlObject* self, razuvez::MethodEnv* env);
    static double maxValue(GameInputControlObject* self, razuvez::MethodEnv* env);
    static GameInputDeviceObject* device(GameInputControlObject* self, razuvez::MethodEnv* env);
    static razuvez::String* id(GameInputControlObject* self, razuvez::MethodEnv* env);

private:
    GameInputControl* m_control = nullptr;
    GameInputDeviceObject* m_device = nullptr;
};

} // namespace coreplayer::api
