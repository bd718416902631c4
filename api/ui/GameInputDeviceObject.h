#pragma once

// The native part of a script GameInputDevice: the game controller it
// stands for, until the controller goes, and the script objects of the
// controls script asked for, each made once.

#include <cstdint>

#include "vm/core/VmObject.h"
#include "vm/gc/RCList.h"

namespace razuvez {
class ByteArrayObject;
class ClassClosure;
class MethodEnv;
class ObjectVectorObject;
class String;
class Toplevel;
} // namespace razuvez

namespace coreplayer {
class GameInputControl;
class GameInputDevice;
} // namespace coreplayer

namespace coreplayer::api {

class GameInputControlObject;

class GameInputDeviceObject final : public razuvez::VmObject {
public:
    static constexpr int32_t kMaxBufferSize = 32000;
    static constexpr int32_t kErrNotEnabled = 2037;
    static constexpr int32_t kErrInvalidArgument = 1508;
    static constexpr int32_t kErrIndexOutOfRange = 1506;
    static constexpr int32_t kErrValueOutOfRange = 1125;
    static constexpr int32_t kErrOutOfMemory = 2006;

    GameInputDeviceObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~GameInputDeviceObject() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    // A new script object of the device, made through its class.
    static GameInputDeviceObject* create(razuvez::Toplevel* toplevel, GameInputDevice& device);

    GameInputDevice* native() const { return m_device; }
    // Whether the object was made for the device, detached or not; the
    // device is only compared, never reached.
    bool standsFor(const GameInputDevice& device) const { return m_madeFor == &device; }
    // The device goes: this object and its controls' lose their natives.
    void detach();
    // The control's script object once script asked for it; else null.
    GameInputControlObject* objectOf(const GameInputControl& control) const;

    // ---- Natives ---------------------------------------------------------------------

    static int32_t numControls(GameInputDeviceObject* self, razuvez::MethodEnv* env);
    // RangeError 1506 out of range.
    static GameInputControlObject* getControlAt(GameInputDeviceObject* self, int32_t index, razuvez::MethodEnv* env);
    // IOError 2037 unless enabled, ArgumentError 1508 for no controls,
    // RangeError 1125 below one sample, MemoryError 2006 past the most
    // bytes, ArgumentError 1508 for an id that names no control.
    static void startCachingSamples(GameInputDeviceObject* self, int32_t numSamples, razuvez::ObjectVectorObject* controls,
                                    razuvez::MethodEnv* env);
    static void stopCachingSamples(GameInputDeviceObject* self, razuvez::MethodEnv* env);
    // ArgumentError 1508 for no bytes, IOError 2037 unless enabled; the
    // number of samples written.
    static int32_t getCachedSamples(GameInputDeviceObject* self, razuvez::ByteArrayObject* data, bool append,
                                    razuvez::MethodEnv* env);
    static int32_t sampleInterval(GameInputDeviceObject* self, razuvez::MethodEnv* env);
    // IOError 2037 unless enabled, RangeError 1125 below 0.
    static void setSampleInterval(GameInputDeviceObject* self, int32_t interval, razuvez::MethodEnv* env);
    static bool enabled(GameInputDeviceObject* self, razuvez::MethodEnv* env);
    static void setEnabled(GameInputDeviceObject* self, bool enabled, razuvez::MethodEnv* env);
    static razuvez::String* id(GameInputDeviceObject* self, razuvez::MethodEnv* env);
    static razuvez::String* name(GameInputDeviceObject* self, razuvez::MethodEnv* env);

private:
    // False when an id names no control of the device.
    static bool startCaching(GameInputDevice& device, uint32_t numSamples, razuvez::ObjectVectorObject* controls,
                             razuvez::MethodEnv* env);
    // IOError 2037 without a native or while not enabled.
    GameInputDevice& enabledNative(razuvez::MethodEnv* env) const;

    GameInputDevice* m_device = nullptr;
    const GameInputDevice* m_madeFor = nullptr;
    TVgc::RCList<GameInputControlObject> m_controls;
};

} // namespace coreplayer::api
