/*
 * Backs each script Microphone with a native object that holds a counted link to an engine object
 * and looks its instance up anew on every call. Getters and setters arrive as static functions
 * with the receiver as self; most go through the permission check, then the lookup, then forward
 * to the device, and fall back to a default when the lookup gives null. Obtaining a microphone
 * constructs the script object, links it, registers it for events and then updates capture demand,
 * in that order. Events travel the other way, through the dispatch methods, which raise them on
 * the script object.
 */
#include "api/media/MicrophoneObject.h"

#include <string>

#include "api/ApiIndices.h"
#include "api/events/EventRaising.h"
#include "api/library/ApiScriptSupport.h"
#include "api/library/CallerSupport.h"
#include "api/media/SoundTransformConversion.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/sensors/PermissionManager.h"
#include "player/media/live/EnhancedMicrophoneManager.h"
#include "player/media/microphone/CoreMicrophone.h"
#include "player/media/microphone/MicrophoneInstanceManager.h"
#include "player/net/security/SecurityContext.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/StringUtf8View.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

// Content below this API level has no enhanced microphone.
constexpr int32_t kFirstEnhancedApiVersion = 55;

// Shared by checkedDevice and by the members that need a step between the check and the lookup, or
// the instance rather than its device, so the permission and its label stand in one place.
void requireMicrophonePermission(razuvez::MethodEnv* env)
{
    requirePermission(PermissionManager::kMicrophone, "Microphone", env);
}

} // namespace

// The object starts without a link; until obtain links it, instance() gives null and the members
// answer their defaults.
MicrophoneObject::MicrophoneObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

// Both fields are counted references, so they are given up here through the collector instead of
// being left to plain member destruction.
MicrophoneObject::~MicrophoneObject()
{
    TVgc::GC::clearRCSlot(&m_link);
    TVgc::GC::clearRCSlot(&m_sampleBytes);
}

// The class binding uses this to allocate an instance.
razuvez::VmObject* MicrophoneObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The collector is asked for extra room behind the native object, for what the traits count
    // beyond the native part. With a total of 96 bytes and a native size of 72, for example, 24
    // extra bytes are requested. Without them the slots that the traits describe would lie outside
    // the allocation.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        MicrophoneObject(table, classObject->prototype());
}

// Marks what the base class holds, then the two references of this class. A new collected field
// has to be added here, be written through writeBarrierRC and be cleared in the destructor;
// leaving out one of the three breaks either its lifetime or its count.
bool MicrophoneObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_link);
    gc->markReference(m_sampleBytes);
    return false;
}

// The store goes through the write barrier because the field is counted; a plain assignment would
// leave the count wrong when the destructor clears it.
void MicrophoneObject::link(ScriptObject* object)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_link, object);
}

// Nothing is cached: the link is resolved against the player's current state each time. Callers
// have to test for null on each use and should not keep the pointer beyond the call.
MicrophoneInstance* MicrophoneObject::instance()
{
    return m_link ? OlderMicrophone::instanceOf(*playerOf(toplevel()), m_link) : nullptr;
}

// The instance hands out its device by reference, so null here means that there is no instance,
// not an instance without a device.
CoreMicrophone* MicrophoneObject::device()
{
    MicrophoneInstance* found = instance();
    return found ? &found->device() : nullptr;
}

// The permission check runs before the lookup, so it also applies to a Microphone that has no
// instance behind it.
CoreMicrophone* MicrophoneObject::checkedDevice(MicrophoneObject* self, razuvez::MethodEnv* env)
{
    requireMicrophonePermission(env);
    return self->device();
}

// Adding and removing share one path, since demand is worked out again from the present state
// instead of being counted up and down.
void MicrophoneObject::listenerAdded(razuvez::String* type)
{
    demandChanged(type);
}

void MicrophoneObject::listenerRemoved(razuvez::String* type)
{
    demandChanged(type);
}

void MicrophoneObject::demandChanged(razuvez::String* type)
{
    // Other event types, and a null type, leave capture alone; an "activity" listener, for
    // example, returns here without any lookup.
    if (!type || !type->equalsLatin1("sampleData"))
        return;
    // Only the device is passed, not whether a listener came or went. hearsSampleData() is the
    // method that tells whether this object still has a listener.
    if (MicrophoneInstance* found = instance())
        playerOf(toplevel())->microphones().updateDemand(found->device(), false);
}

// ---- Events -------------------------------------------------------------------------------

bool MicrophoneObject::hearsSampleData()
{
    // The type has to be spelled as in demandChanged and dispatchSampleData; if one differed,
    // demand and delivery would no longer agree.
    return hasListenersFor(core()->internCString("sampleData"), false);
}

// The flag tells listeners whether sound activity began or ended; the two false arguments before
// it are the same in all the dispatch methods here.
void MicrophoneObject::dispatchActivity(bool activating)
{
    EventRaising::dispatchActivityEvent(this, core()->internCString("activity"), false, false, activating);
}

void MicrophoneObject::dispatchUnavailable()
{
    // The first "status" is the event's type, the last one its level, and "Microphone.Unavailable"
    // is the code that a listener can tell it by.
    EventRaising::dispatchStatusEvent(this, core()->internCString("status"), false, false,
                                      core()->internCString("Microphone.Unavailable"),
                                      core()->internCString("status"));
}

// Copies the samples into a byte array, because the event carries a script object and not the
// caller's float pointer. The pointer is read only during this call.
void MicrophoneObject::dispatchSampleData(const float* samples, int32_t count, int32_t position)
{
    // The byte array is made at the first event, so a Microphone that never delivers samples never
    // allocates one.
    if (!m_sampleBytes)
        TVgc::GC::writeBarrierRC(gc(), this, &m_sampleBytes, newByteArray(toplevel()));
    razuvez::ByteArrayObject* bytes = m_sampleBytes;
    // Clearing drops the previous event's samples; without it a shorter block would leave old
    // floats at the end. As the same object goes out each time, a listener that wants to keep the
    // samples has to copy them before the next event.
    bytes->byteArray().clear();
    bytes->byteArray().setPosition(0);
    for (int32_t i = 0; i < count; ++i)
        bytes->stream().writeFloat(samples[i]);
    // Writing leaves the position behind the last float, so it is rewound for the listener to read
    // from the start. With a count of 3 the position is 12 after the loop and 0 here. A count of 0
    // still dispatches, with an empty array.
    bytes->byteArray().setPosition(0);
    EventRaising::dispatchSampleDataEvent(this, core()->internCString("sampleData"), false, false, bytes->toAtom(),
                                          double(position));
}

void MicrophoneObject::dispatchPermissionStatus(int32_t status)
{
    // The status is a number that the player core turns into its constant string, the same mapping
    // that the static permissionStatus uses, so the event and the property show the same text for
    // the same status.
    PlayerVmCore* vm = PlayerToplevel::from(toplevel())->playerCore();
    EventRaising::dispatchPermissionEvent(this, core()->internCString("permissionStatus"), false, false,
                                          vm->constantString(status));
}

// Called by setCodec when the device refuses the text; the script hears of it through an event,
// with error id 0, and not through an exception.
void MicrophoneObject::dispatchCodecError()
{
    EventRaising::dispatchErrorEvent(this, core()->internCString("error"), false, false,
                                     core()->internCString("The codec string was unknown."), 0);
}

// ---- Static members -----------------------------------------------------------------------

razuvez::VmObject* MicrophoneObject::obtain(int32_t index, bool enhanced, razuvez::MethodEnv* env)
{
    // The version test comes before anything is changed: at API version 54 an enhanced request
    // returns null and leaves the manager's mode as it was, while 55 goes on. A plain request
    // skips the test.
    CorePlayer* player = playerOf(env);
    if (enhanced && player->versions().apiVersion < kFirstEnhancedApiVersion)
        return nullptr;
    // The mode is set before the instance is fetched, and a plain request sets it to false, so the
    // latest request decides it for the one manager that process() gives.
    EnhancedMicrophoneManager::process().setEnhanced(enhanced);
    // The caller's security record goes along with the request; code without a context passes
    // null.
    const SecurityContext* context = callerContext(env->core());
    MicrophoneInstance* found = player->microphones().get(index, context ? context->effectiveRecord() : nullptr);
    // Both failures, no instance and no older object for it, end in null before a script object is
    // constructed, so no unlinked Microphone reaches the script.
    OlderMicrophone* older = found ? OlderMicrophone::of(*found) : nullptr;
    if (!older)
        return nullptr;
    auto* microphoneClass =
        static_cast<razuvez::ClassClosure*>(toplevelOf(env)->apiClass(classes::zephyl_media_Microphone));
    // Every successful call constructs a new script object, even for an index that was asked for
    // before.
    auto* microphone = static_cast<MicrophoneObject*>(microphoneClass->constructObject());
    // Linking comes first, because the members find their instance only through the link and can
    // be called as soon as events arrive.
    microphone->link(older->object());
    // Events go to the newest script object of the instance.
    older->setScriptMicrophone(microphone, microphone);
    // Demand is worked out last, when the new object is linked and registered as the receiver of
    // events.
    player->microphones().updateDemand(found->device(), false);
    return microphone;
}

razuvez::VmObject* MicrophoneObject::getMicrophone(razuvez::ClassClosure*, int32_t index, razuvez::MethodEnv* env)
{
    return obtain(index, false, env);
}

razuvez::VmObject* MicrophoneObject::getEnhancedMicrophone(razuvez::ClassClosure*, int32_t index,
                                                          razuvez::MethodEnv* env)
{
    return obtain(index, true, env);
}

razuvez::ArrayObject* MicrophoneObject::names(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    // The array starts empty and grows by one push for each name, so it keeps the manager's order;
    // with no names the script gets an empty array, not null.
    razuvez::ArrayObject* array = razuvez::ArrayClass::of(env->toplevel())->newArray(0);
    for (const std::string& name : playerOf(env)->microphones().names()) {
        const razuvez::Atom text = env->core()->newStringFromUtf8CString(name.c_str())->toAtom();
        array->push(&text, 1);
    }
    return array;
}

// The phone always has a microphone.
bool MicrophoneObject::isSupported(razuvez::ClassClosure*, razuvez::MethodEnv*)
{
    return true;
}

razuvez::String* MicrophoneObject::permissionStatus(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    // Static and free of the permission check, so a script can ask for the status before
    // permission was granted and without obtaining a Microphone.
    return coreOf(env)->constantString(
        playerOf(env)->permissions().authorizationStatus(PermissionManager::kMicrophone));
}

// ---- Instance members ---------------------------------------------------------------------

double MicrophoneObject::activityLevel(MicrophoneObject* self, razuvez::MethodEnv* env)
{
    CoreMicrophone* device = checkedDevice(self, env);
    return device ? device->activityLevel() : 0;
}

razuvez::String* MicrophoneObject::codec(MicrophoneObject* self, razuvez::MethodEnv* env)
{
    // Null stands for a missing instance here, while a device with an empty codec text gives an
    // empty string.
    CoreMicrophone* device = checkedDevice(self, env);
    return device ? env->core()->newStringFromUtf8CString(device->codec().c_str()) : nullptr;
}

void MicrophoneObject::setCodec(MicrophoneObject* self, razuvez::String* codec, razuvez::MethodEnv* env)
{
    // checkedDevice is not used, because the argument test has to come between the check and the
    // lookup: a null codec is reported even when no instance is left.
    requireMicrophonePermission(env);
    requireArgument(codec, "codecString", env);
    CoreMicrophone* device = self->device();
    if (!device)
        return;
    // The text is passed with its explicit length, so the device gets the whole string. When the
    // device answers false, the error event is dispatched before the setter returns.
    const razuvez::StringUtf8View text(codec);
    if (!device->setCodec(std::string(text.c_str(), size_t(text.length()))))
        self->dispatchCodecError();
}

bool MicrophoneObject::enableVAD(MicrophoneObject* self, razuvez::MethodEnv* env)
{
    CoreMicrophone* device = checkedDevice(self, env);
    // The device keeps this as a number, and only exactly 1 reads as true; the setter writes just
    // 1 or 0.
    return device && device->enableVAD() == 1;
}

void MicrophoneObject::setEnableVAD(MicrophoneObject* self, bool enable, razuvez::MethodEnv* env)
{
    if (CoreMicrophone* device = checkedDevice(self, env))
        device->setEnableVAD(enable ? 1 : 0);
}

int32_t MicrophoneObject::encodeQuality(MicrophoneObject* self, razuvez::MethodEnv* env)
{
    CoreMicrophone* device = checkedDevice(self, env);
    return device ? device->encodeQuality() : 0;
}

void MicrophoneObject::setEncodeQuality(MicrophoneObject* self, int32_t quality, razuvez::MethodEnv* env)
{
    if (CoreMicrophone* device = checkedDevice(self, env))
        device->setEncodeQuality(quality);
}

// The options are not kept here.
razuvez::Atom MicrophoneObject::enhancedOptions(MicrophoneObject*, razuvez::MethodEnv* env)
{
    // The permission is checked although the answer is a constant null, so the property behaves
    // like its neighbours for a script without permission.
    requireMicrophonePermission(env);
    return razuvez::nullObjectAtom;
}

void MicrophoneObject::setEnhancedOptions(MicrophoneObject*, razuvez::Atom, razuvez::MethodEnv*) {}

int32_t MicrophoneObject::framesPerPacket(MicrophoneObject* self, razuvez::MethodEnv* env)
{
    CoreMicrophone* device = checkedDevice(self, env);
    return device ? device->framesPerPacket() : 0;
}

void MicrophoneObject::setFramesPerPacket(MicrophoneObject* self, int32_t frames, razuvez::MethodEnv* env)
{
    if (CoreMicrophone* device = checkedDevice(self, env))
        device->setFramesPerPacket(frames);
}

double MicrophoneObject::gain(MicrophoneObject* self, razuvez::MethodEnv* env)
{
    CoreMicrophone* device = checkedDevice(self, env);
    return device ? device->gain() : 0;
}

void MicrophoneObject::setGain(MicrophoneObject* self, double gain, razuvez::MethodEnv* env)
{
    // The value is passed on as it came; no range is applied at this level, here or in the other
    // plain setters.
    if (CoreMicrophone* device = checkedDevice(self, env))
        device->setGain(gain);
}

int32_t MicrophoneObject::index(MicrophoneObject* self, razuvez::MethodEnv* env)
{
    CoreMicrophone* device = checkedDevice(self, env);
    // The 0 for a missing instance cannot be told from the index of a device that is number 0.
    return device ? device->index() : 0;
}

// The privacy settings never mute a microphone here.
bool MicrophoneObject::muted(MicrophoneObject*, razuvez::MethodEnv*)
{
    return false;
}

razuvez::String* MicrophoneObject::name(MicrophoneObject* self, razuvez::MethodEnv* env)
{
    // Takes the device without the permission check, then asks the player's manager for the name
    // by index, as the device itself is not asked for it.
    CoreMicrophone* device = self->device();
    if (!device)
        return nullptr;
    const std::string text = playerOf(env)->microphones().nameOf(device->index());
    return env->core()->newStringFromUtf8CString(text.c_str());
}

int32_t MicrophoneObject::noiseSuppressionLevel(MicrophoneObject* self, razuvez::MethodEnv* env)
{
    CoreMicrophone* device = checkedDevice(self, env);
    return device ? device->noiseSuppressionLevel() : 0;
}

void MicrophoneObject::setNoiseSuppressionLevel(MicrophoneObject* self, int32_t level, razuvez::MethodEnv* env)
{
    if (CoreMicrophone* device = checkedDevice(self, env))
        device->setNoiseSuppressionLevel(level);
}

int32_t MicrophoneObject::rate(MicrophoneObject* self, razuvez::MethodEnv* env)
{
    CoreMicrophone* device = checkedDevice(self, env);
    // The value is in kilohertz, so a device at 44 kHz reads as 44 and not as 44100.
    return device ? device->rateKHz() : 0;
}

void MicrophoneObject::setRate(MicrophoneObject* self, int32_t rate, razuvez::MethodEnv* env)
{
    if (CoreMicrophone* device = checkedDevice(self, env))
        device->setRate(rate);
}

double MicrophoneObject::silenceLevel(MicrophoneObject* self, razuvez::MethodEnv* env)
{
    CoreMicrophone* device = checkedDevice(self, env);
    return device ? device->silenceLevel() : 0;
}

int32_t MicrophoneObject::silenceTimeout(MicrophoneObject* self, razuvez::MethodEnv* env)
{
    CoreMicrophone* device = checkedDevice(self, env);
    return device ? device->silenceTimeout() : 0;
}

razuvez::VmObject* MicrophoneObject::soundTransform(MicrophoneObject* self, razuvez::MethodEnv* env)
{
    requireMicrophonePermission(env);
    MicrophoneInstance* found = self->instance();
    // Without an instance a default-made SoundXform is converted, so the script gets an object and
    // not null. Each read makes a new transform; to change the sound, a script assigns one back.
    const razuvez::Atom made =
        newSoundTransform(PlayerToplevel::from(env->toplevel()), found ? found->soundTransform() : SoundXform());
    return razuvez::atomObject(made);
}

void MicrophoneObject::setSoundTransform(MicrophoneObject* self, razuvez::VmObject* transform,
                                         razuvez::MethodEnv* env)
{
    // Same order as in setCodec: permission, then argument, then instance, so a null transform is
    // reported even when there is nothing to set it on.
    requireMicrophonePermission(env);
    requireArgument(transform, "sndTransform", env);
    if (MicrophoneInstance* found = self->instance())
        found->setSoundTransform(soundXformFromTransform(PlayerToplevel::from(env->toplevel()), transform->toAtom()));
}

bool MicrophoneObject::useEchoSuppression(MicrophoneObject* self, razuvez::MethodEnv* env)
{
    CoreMicrophone* device = checkedDevice(self, env);
    return device && device->useEchoSuppression();
}

void MicrophoneObject::setSilenceLevel(MicrophoneObject* self, double level, int32_t timeout, razuvez::MethodEnv*)
{
    // Level and timeout are set together here and read back through two separate getters. The
    // permission is not needed for this call, hence the plain device().
    if (CoreMicrophone* device = self->device())
        device->setSilenceLevel(level, timeout);
}

void MicrophoneObject::setUseEchoSuppression(MicrophoneObject* self, bool use, razuvez::MethodEnv* env)
{
    if (CoreMicrophone* device = checkedDevice(self, env))
        device->setUseEchoSuppression(use);
}

void MicrophoneObject::setLoopBack(MicrophoneObject* self, bool on, razuvez::MethodEnv* env)
{
    requireMicrophonePermission(env);
    MicrophoneInstance* found = self->instance();
    if (!found)
        return;
    // Loopback belongs to a movie, so the instance is told which one asked; when no script player
    // is current, the call does nothing.
    if (ScriptPlayer* movie = toplevelOf(env)->currentScriptPlayer())
        found->setLoopBack(movie, on);
}

void MicrophoneObject::requestPermission(MicrophoneObject* self, razuvez::MethodEnv*)
{
    // There is no permission check, since this is the call that asks for the permission. It still
    // needs an instance, so the script must have obtained a Microphone first.
    MicrophoneInstance* found = self->instance();
    if (OlderMicrophone* older = found ? OlderMicrophone::of(*found) : nullptr)
        older->requestPermission();
}

} // namespace coreplayer::api
