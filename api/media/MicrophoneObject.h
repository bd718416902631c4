#pragma once

// The native part of a script Microphone: a link to the older engine's
// Microphone object of the player's microphone instance, through which
// every member finds its instance and device, and the script object that
// instance tells its events to. Every member but setSilenceLevel, muted,
// name and requestPermission needs the microphone permission; a Microphone
// whose instance went answers 0, false or null and ignores its setters.

#include <cstdint>

#include "api/events/EventDispatcherObject.h"
#include "player/media/microphone/OlderMicrophone.h"

namespace razuvez {
class ArrayObject;
class ByteArrayObject;
class ClassClosure;
class MethodEnv;
class String;
} // namespace razuvez

namespace coreplayer {
class CoreMicrophone;
class MicrophoneInstance;
class ScriptObject;
} // namespace coreplayer

namespace coreplayer::api {

class MicrophoneObject final : public EventDispatcherObject, public MicrophoneScriptEvents {
public:
    MicrophoneObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~MicrophoneObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The instance behind the link; null for a Microphone no instance
    // stands behind.
    MicrophoneInstance* instance();

    // A "sampleData" listener starts or stops capture.
    void listenerAdded(razuvez::String* type) override;
    void listenerRemoved(razuvez::String* type) override;

    // MicrophoneScriptEvents.
    bool hearsSampleData() override;
    void dispatchActivity(bool activating) override;
    void dispatchUnavailable() override;
    void dispatchSampleData(const float* samples, int32_t count, int32_t position) override;
    void dispatchPermissionStatus(int32_t status) override;
    void dispatchCodecError() override;

    // ---- Static members -------------------------------------------------------------------
    static razuvez::VmObject* getMicrophone(razuvez::ClassClosure* self, int32_t index, razuvez::MethodEnv* env);
    // Null for content before API level 55.
    static razuvez::VmObject* getEnhancedMicrophone(razuvez::ClassClosure* self, int32_t index,
                                                    razuvez::MethodEnv* env);
    static razuvez::ArrayObject* names(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
    static bool isSupported(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
    static razuvez::String* permissionStatus(razuvez::ClassClosure* self, razuvez::MethodEnv* env);

    // ---- Instance members -----------------------------------------------------------------
    static double activityLevel(MicrophoneObject* self, razuvez::MethodEnv* env);
    static razuvez::String* codec(MicrophoneObject* self, razuvez::MethodEnv* env);
    // TypeError 2007 for null; an unknown text dispatches "error".
    static void setCodec(MicrophoneObject* self, razuvez::String* codec, razuvez::MethodEnv* env);
    static bool enableVAD(MicrophoneObject* self, razuvez::MethodEnv* env);
    static void setEnableVAD(MicrophoneObject* self, bool enable, razuvez::MethodEnv* env);
    static int32_t encodeQuality(MicrophoneObject* self, razuvez::MethodEnv* env);
    static void setEncodeQuality(MicrophoneObject* self, int32_t quality, razuvez::MethodEnv* env);
    static razuvez::Atom enhancedOptions(MicrophoneObject* self, razuvez::MethodEnv* env);
    static void setEnhancedOptions(MicrophoneObject* self, razuvez::Atom options, razuvez::MethodEnv* env);
    static int32_t framesPerPacket(MicrophoneObject* self, razuvez::MethodEnv* env);
    static void setFramesPerPacket(MicrophoneObject* self, int32_t frames, razuvez::MethodEnv* env);
    static double gain(MicrophoneObject* self, razuvez::MethodEnv* env);
    static void setGain(MicrophoneObject* self, double gain, razuvez::MethodEnv* env);
    static int32_t index(MicrophoneObject* self, razuvez::MethodEnv* env);
    static bool muted(MicrophoneObject* self, razuvez::MethodEnv* env);
    static razuvez::String* name(MicrophoneObject* self, razuvez::MethodEnv* env);
    static int32_t noiseSuppressionLevel(MicrophoneObject* self, razuvez::MethodEnv* env);
    static void setNoiseSuppressionLevel(MicrophoneObject* self, int32_t level, razuvez::MethodEnv* env);
    static int32_t rate(MicrophoneObject* self, razuvez::MethodEnv* env);
    static void setRate(MicrophoneObject* self, int32_t rate, razuvez::MethodEnv* env);
    static double silenceLevel(MicrophoneObject* self, razuvez::MethodEnv* env);
    static int32_t silenceTimeout(MicrophoneObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* soundTransform(MicrophoneObject* self, razuvez::MethodEnv* env);
    // TypeError 2007 for null.
    static void setSoundTransform(MicrophoneObject* self, razuvez::VmObject* transform, razuvez::MethodEnv* env);
    static bool useEchoSuppression(MicrophoneObject* self, razuvez::MethodEnv* env);
    static void setSilenceLevel(MicrophoneObject* self, double level, int32_t timeout, razuvez::MethodEnv* env);
    static void setUseEchoSuppression(MicrophoneObject* self, bool use, razuvez::MethodEnv* env);
    // The calling movie plays this microphone back itself, or stops.
    static void setLoopBack(MicrophoneObject* self, bool on, razuvez::MethodEnv* env);
    static void requestPermission(MicrophoneObject* self, razuvez::MethodEnv* env);

private:
    static razuvez::VmObject* obtain(int32_t index, bool enhanced, razuvez::MethodEnv* env);
    void link(ScriptObject* object);
    void demandChanged(razuvez::String* type);
    // The device, after the permission check; null without one.
    static CoreMicrophone* checkedDevice(MicrophoneObject* self, razuvez::MethodEnv* env);
    // The device without the check.
    CoreMicrophone* device();

    // The older object, counted.
    ScriptObject* m_link = nullptr;
    // Reused for every "sampleData" event.
    razuvez::ByteArrayObject* m_sampleBytes = nullptr;
};

} // namespace coreplayer::api
