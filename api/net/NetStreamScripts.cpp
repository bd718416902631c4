// The script half of NetStream, NetStreamPlayOptions, NetStreamPlayTransitions
// and NetStreamInfo: the constructors, the members of NetStream that are
// calls of invoke with a selector, the transition names, the figures of an
// info, and the bindings of the natives.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/library/ScriptSlots.h"
#include "api/net/NetStreamObject.h"
#include "player/net/stream/NetStreamCore.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using NS = NetStreamObject;
using Core = NetStreamCore;

Atom text(razuvez::MethodEnv* env, const char* value) { return env->core()->internLatin1(value)->toAtom(); }

Atom number(razuvez::MethodEnv* env, double value) { return env->core()->atomFromDouble(value); }

// invoke(index, ...values)
template <typename... Values>
Atom invoke(NS* self, uint32_t index, razuvez::MethodEnv* env, Values... values)
{
    Atom arguments[] = {razuvez::undefinedAtom, Atom(values)...};
    return NS::invoke(self, index, arguments + 1, int32_t(sizeof...(Values)), env);
}

// invoke(kCall, this, command, null, ...values)
template <typename... Values>
void callCommand(NS* self, const char* command, razuvez::MethodEnv* env, Values... values)
{
    invoke(self, Core::kCall, env, self->toAtom(), text(env, command), razuvez::nullObjectAtom, values...);
}

double seconds(NS* self, uint32_t index, razuvez::MethodEnv* env)
{
    return env->core()->convertToNumber(invoke(self, index, env));
}

// ---- NetStreamPlayTransitions ---------------------------------------------------------

Atom transitionsClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    static constexpr const char* kTransitions[][2] = {
        {"APPEND", "append"}, {"APPEND_AND_WAIT", "appendAndWait"}, {"RESET", "reset"}, {"RESUME", "resume"},
        {"STOP", "stop"},     {"SWAP", "swap"},                     {"SWITCH", "switch"},
    };
    for (const auto& transition : kTransitions)
        frame.initProperty(frame.publicName(transition[0]), self->toAtom(), text(env, transition[1]));
    return razuvez::undefinedAtom;
}

// ---- NetStreamPlayOptions -------------------------------------------------------------

// super(); start = -2; len = -1; offset = -1
Atom playOptionsInstanceInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    razuvez::CompiledFrame frame(env);
    frame.setProperty(frame.publicName("start"), self->toAtom(), number(env, -2));
    frame.setProperty(frame.publicName("len"), self->toAtom(), number(env, -1));
    frame.setProperty(frame.publicName("offset"), self->toAtom(), number(env, -1));
    return razuvez::undefinedAtom;
}

// ---- NetStreamInfo --------------------------------------------------------------------

enum InfoSlot : uint32_t { kFigures, kMetaData, kXmpData, kResourceName, kUri, kIsLive, kInfoSlots };
constexpr int32_t kInfoFigures = 20;

ScriptSlots infoSlots(razuvez::CompiledFrame& frame)
{
    return ScriptSlots(frame, classes::zephyl_net_NetStreamInfo, kInfoSlots);
}

Atom infoInstanceInit(razuvez::VmObject* self, double f0, double f1, double f2, double f3, double f4, double f5,
                      double f6, double f7, double f8, double f9, double f10, double f11, double f12, double f13,
                      double f14, double f15, double f16, double f17, double f18, double f19, Atom metaData,
                      Atom xmpData, razuvez::String* resourceName, razuvez::String* uri, bool isLive,
                      razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const ScriptSlots slots = infoSlots(frame);
    const double figures[kInfoFigures] = {f0,  f1,  f2,  f3,  f4,  f5,  f6,  f7,  f8,  f9,
                                          f10, f11, f12, f13, f14, f15, f16, f17, f18, f19};
    razuvez::ArrayObject* array = razuvez::ArrayClass::of(env->toplevel())->newArray(0);
    for (int32_t i = 0; i < kInfoFigures; ++i)
        array->setByIndex(uint32_t(i), number(env, figures[i]));
    slots.write(self, kFigures, array->toAtom());
    slots.write(self, kMetaData, metaData);
    slots.write(self, kXmpData, xmpData);
    slots.write(self, kResourceName, resourceName ? resourceName->toAtom() : razuvez::nullObjectAtom);
    slots.write(self, kUri, uri ? uri->toAtom() : razuvez::nullObjectAtom);
    slots.write(self, kIsLive, razuvez::booleanAtom(isLive));
    return razuvez::undefinedAtom;
}

// The figures in the order of the constructor's arguments.
template <uint32_t Figure>
double infoFigure(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    razuvez::ArrayObject* figures = razuvez::atomObject(infoSlots(frame).read(self, kFigures))->asArrayObject();
    return frame.toNumber(figures->getByIndex(Figure));
}

template <uint32_t Slot>
Atom infoSlot(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return infoSlots(frame).read(self, Slot);
}

template <uint32_t Slot>
razuvez::String* infoText(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom value = infoSlots(frame).read(self, Slot);
    return razuvez::isStringAtom(value) ? razuvez::atomString(value) : nullptr;
}

bool infoIsLive(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return infoSlots(frame).read(self, kIsLive) == razuvez::trueAtom;
}

// ---- NetStream ------------------------------------------------------------------------

Atom streamClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.initProperty(frame.publicName("DIRECT_CONNECTIONS"), self->toAtom(), text(env, "directConnections"));
    frame.initProperty(frame.publicName("CONNECT_TO_ZMS"), self->toAtom(), text(env, "connectToZMS"));
    return razuvez::undefinedAtom;
}

// super(); ctor(connection, peerID)
Atom streamInstanceInit(NS* self, razuvez::VmObject* connection, razuvez::String* peerId, razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    NS::ctor(self, connection, peerId, env);
    return razuvez::undefinedAtom;
}

// {level: "status", code: "NetStream.Play.Complete"}
Atom createOnPlayStatusCompleteObject(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    return NS::newPlayCompleteInfo(env->toplevel());
}

Atom close(NS* self, razuvez::MethodEnv* env)
{
    invoke(self, Core::kClose, env);
    return razuvez::undefinedAtom;
}

// invokeWithArgsArray(kSend, [handlerName].concat(arguments))
Atom send(NS* self, razuvez::String* handler, const Atom* rest, int32_t count, razuvez::MethodEnv* env)
{
    razuvez::ArrayObject* arguments = razuvez::ArrayClass::of(env->toplevel())->newArray(0);
    arguments->setByIndex(0, handler ? handler->toAtom() : razuvez::nullObjectAtom);
    for (int32_t i = 0; i < count; ++i)
        arguments->setByIndex(uint32_t(i) + 1, rest[i]);
    NS::invokeWithArgsArray(self, Core::kSend, arguments, env);
    return razuvez::undefinedAtom;
}

Atom publish(NS* self, razuvez::String* name, razuvez::String* type, razuvez::MethodEnv* env)
{
    callCommand(self, "publish", env, name ? name->toAtom() : razuvez::nullObjectAtom,
                type ? type->toAtom() : razuvez::nullObjectAtom);
    return razuvez::undefinedAtom;
}

Atom pause(NS* self, razuvez::MethodEnv* env)
{
    callCommand(self, "pause", env, razuvez::trueAtom, number(env, seconds(self, Core::kGetTime, env) * 1000));
    return razuvez::undefinedAtom;
}

Atom resume(NS* self, razuvez::MethodEnv* env)
{
    callCommand(self, "pause", env, razuvez::falseAtom, number(env, seconds(self, Core::kGetTime, env) * 1000));
    return razuvez::undefinedAtom;
}

// Without a flag the pause toggles.
Atom togglePause(NS* self, razuvez::MethodEnv* env)
{
    callCommand(self, "pause", env);
    return razuvez::undefinedAtom;
}

Atom seek(NS* self, double offset, razuvez::MethodEnv* env)
{
    callCommand(self, "seek", env, number(env, offset * 1000));
    return razuvez::undefinedAtom;
}

Atom receiveAudio(NS* self, bool flag, razuvez::MethodEnv* env)
{
    callCommand(self, "receiveAudio", env, razuvez::booleanAtom(flag));
    return razuvez::undefinedAtom;
}

Atom receiveVideo(NS* self, bool flag, razuvez::MethodEnv* env)
{
    callCommand(self, "receiveVideo", env, razuvez::booleanAtom(flag));
    return razuvez::undefinedAtom;
}

template <uint32_t Selector>
double numberGetter(NS* self, razuvez::MethodEnv* env)
{
    return env->core()->convertToNumber(invoke(self, Selector, env));
}

template <uint32_t Selector>
uint32_t uintGetter(NS* self, razuvez::MethodEnv* env)
{
    return env->core()->convertToUint32(invoke(self, Selector, env));
}

bool inBufferSeekGet(NS* self, razuvez::MethodEnv* env)
{
    return invoke(self, Core::kGetInBufferSeek, env) == razuvez::trueAtom;
}

template <uint32_t Selector>
Atom numberSetter(NS* self, double value, razuvez::MethodEnv* env)
{
    invoke(self, Selector, env, number(env, value));
    return razuvez::undefinedAtom;
}

Atom inBufferSeekSet(NS* self, bool value, razuvez::MethodEnv* env)
{
    invoke(self, Core::kSetInBufferSeek, env, razuvez::booleanAtom(value));
    return razuvez::undefinedAtom;
}

#define NS_METHOD(name) methods::zephyl_net_NetStream_##name
#define INFO_METHOD(name) methods::zephyl_net_NetStreamInfo_##name##_get

const ApiBindings kNetStreamBindings{
    {
        native<&NS::ctor>(NS_METHOD(private_ctor)),
        native<&NS::dispose>(NS_METHOD(dispose)),
        native<&NS::play>(NS_METHOD(play)),
        native<&NS::play2>(NS_METHOD(play2)),
        native<&NS::preloadEmbeddedData>(NS_METHOD(preloadEmbeddedData)),
        native<&NS::infoGet>(NS_METHOD(info_get)),
        native<&NS::soundTransformGet>(NS_METHOD(soundTransform_get)),
        native<&NS::soundTransformSet>(NS_METHOD(soundTransform_set)),
        native<&NS::checkPolicyFileGet>(NS_METHOD(checkPolicyFile_get)),
        native<&NS::checkPolicyFileSet>(NS_METHOD(checkPolicyFile_set)),
        native<&NS::objectEncodingGet>(NS_METHOD(objectEncoding_get)),
        native<&NS::clientGet>(NS_METHOD(client_get)),
        native<&NS::clientSet>(NS_METHOD(client_set)),
        native<&NS::audioReliableGet>(NS_METHOD(audioReliable_get)),
        native<&NS::audioReliableSet>(NS_METHOD(audioReliable_set)),
        native<&NS::videoReliableGet>(NS_METHOD(videoReliable_get)),
        native<&NS::videoReliableSet>(NS_METHOD(videoReliable_set)),
        native<&NS::dataReliableGet>(NS_METHOD(dataReliable_get)),
        native<&NS::dataReliableSet>(NS_METHOD(dataReliable_set)),
        native<&NS::useHardwareDecoderGet>(NS_METHOD(useHardwareDecoder_get)),
        native<&NS::useHardwareDecoderSet>(NS_METHOD(useHardwareDecoder_set)),
        native<&NS::useJitterBufferGet>(NS_METHOD(useJitterBuffer_get)),
        native<&NS::useJitterBufferSet>(NS_METHOD(useJitterBuffer_set)),
        native<&NS::farIDGet>(NS_METHOD(farID_get)),
        native<&NS::nearNonceGet>(NS_METHOD(nearNonce_get)),
        native<&NS::farNonceGet>(NS_METHOD(farNonce_get)),
        native<&NS::peerStreamsGet>(NS_METHOD(peerStreams_get)),
        native<&NS::videoStreamSettingsGet>(NS_METHOD(videoStreamSettings_get)),
        native<&NS::videoStreamSettingsSet>(NS_METHOD(videoStreamSettings_set)),
        native<&NS::appendBytesAction>(NS_METHOD(appendBytesAction)),
        native<&NS::appendBytes>(NS_METHOD(appendBytes)),
        native<&NS::invoke>(NS_METHOD(private_invoke)),
        native<&NS::invokeWithArgsArray>(NS_METHOD(private_invokeWithArgsArray)),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_net_NetStreamPlayTransitions, classes::zephyl_net_NetStreamPlayOptions,
                                    classes::zephyl_net_NetStreamInfo, classes::zephyl_net_NetStream>>(
            methods::NetStream_as_init),
        compiled<&transitionsClassInit>(methods::zephyl_net_NetStreamPlayTransitions_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_net_NetStreamPlayTransitions_iinit),
        compiled<&emptyClassInit>(methods::zephyl_net_NetStreamPlayOptions_cinit),
        compiled<&playOptionsInstanceInit>(methods::zephyl_net_NetStreamPlayOptions_iinit),
        compiled<&emptyClassInit>(methods::zephyl_net_NetStreamInfo_cinit),
        compiled<&infoInstanceInit>(methods::zephyl_net_NetStreamInfo_iinit),
        compiled<&infoFigure<0>>(INFO_METHOD(currentBytesPerSecond)),
        compiled<&infoFigure<1>>(INFO_METHOD(byteCount)),
        compiled<&infoFigure<2>>(INFO_METHOD(maxBytesPerSecond)),
        compiled<&infoFigure<3>>(INFO_METHOD(audioBytesPerSecond)),
        compiled<&infoFigure<4>>(INFO_METHOD(audioByteCount)),
        compiled<&infoFigure<5>>(INFO_METHOD(videoBytesPerSecond)),
        compiled<&infoFigure<6>>(INFO_METHOD(videoByteCount)),
        compiled<&infoFigure<7>>(INFO_METHOD(dataBytesPerSecond)),
        compiled<&infoFigure<8>>(INFO_METHOD(dataByteCount)),
        compiled<&infoFigure<9>>(INFO_METHOD(playbackBytesPerSecond)),
        compiled<&infoFigure<10>>(INFO_METHOD(droppedFrames)),
        compiled<&infoFigure<11>>(INFO_METHOD(audioBufferByteLength)),
        compiled<&infoFigure<12>>(INFO_METHOD(videoBufferByteLength)),
        compiled<&infoFigure<13>>(INFO_METHOD(dataBufferByteLength)),
        compiled<&infoFigure<14>>(INFO_METHOD(audioBufferLength)),
        compiled<&infoFigure<15>>(INFO_METHOD(videoBufferLength)),
        compiled<&infoFigure<16>>(INFO_METHOD(dataBufferLength)),
        compiled<&infoFigure<17>>(INFO_METHOD(SRTT)),
        compiled<&infoFigure<18>>(INFO_METHOD(audioLossRate)),
        compiled<&infoFigure<19>>(INFO_METHOD(videoLossRate)),
        compiled<&infoSlot<kMetaData>>(INFO_METHOD(metaData)),
        compiled<&infoSlot<kXmpData>>(INFO_METHOD(xmpData)),
        compiled<&infoText<kResourceName>>(INFO_METHOD(resourceName)),
        compiled<&infoText<kUri>>(INFO_METHOD(uri)),
        compiled<&infoIsLive>(INFO_METHOD(isLive)),
        compiled<&streamClassInit>(methods::zephyl_net_NetStream_cinit),
        compiled<&streamInstanceInit>(methods::zephyl_net_NetStream_iinit),
        compiled<&createOnPlayStatusCompleteObject>(NS_METHOD(static_private_createOnPlayStatusCompleteObject)),
        compiled<&close>(NS_METHOD(close)),
        compiled<&send>(NS_METHOD(send)),
        compiled<&publish>(NS_METHOD(publish)),
        compiled<&pause>(NS_METHOD(pause)),
        compiled<&resume>(NS_METHOD(resume)),
        compiled<&togglePause>(NS_METHOD(togglePause)),
        compiled<&seek>(NS_METHOD(seek)),
        compiled<&receiveAudio>(NS_METHOD(receiveAudio)),
        compiled<&receiveVideo>(NS_METHOD(receiveVideo)),
        compiled<&numberGetter<Core::kGetTime>>(NS_METHOD(time_get)),
        compiled<&numberGetter<Core::kGetCurrentFps>>(NS_METHOD(currentFPS_get)),
        compiled<&numberGetter<Core::kGetBufferTime>>(NS_METHOD(bufferTime_get)),
        compiled<&numberSetter<Core::kSetBufferTime>>(NS_METHOD(bufferTime_set)),
        compiled<&numberGetter<Core::kGetBufferLength>>(NS_METHOD(bufferLength_get)),
        compiled<&numberGetter<Core::kGetLiveDelay>>(NS_METHOD(liveDelay_get)),
        compiled<&uintGetter<Core::kGetBytesLoaded>>(NS_METHOD(bytesLoaded_get)),
        compiled<&uintGetter<Core::kGetBytesTotal>>(NS_METHOD(bytesTotal_get)),
        compiled<&uintGetter<Core::kGetTotalFrames>>(NS_METHOD(decodedFrames_get)),
        compiled<&uintGetter<Core::kGetVideoCodecID>>(NS_METHOD(videoCodec_get)),
        compiled<&uintGetter<Core::kGetAudioCodecID>>(NS_METHOD(audioCodec_get)),
        compiled<&numberGetter<Core::kGetMaxPauseBufferTime>>(NS_METHOD(maxPauseBufferTime_get)),
        compiled<&numberSetter<Core::kSetMaxPauseBufferTime>>(NS_METHOD(maxPauseBufferTime_set)),
        compiled<&numberGetter<Core::kGetBufferTimeMax>>(NS_METHOD(bufferTimeMax_get)),
        compiled<&numberSetter<Core::kSetBufferTimeMax>>(NS_METHOD(bufferTimeMax_set)),
        compiled<&numberGetter<Core::kGetBackBufferTime>>(NS_METHOD(backBufferTime_get)),
        compiled<&numberSetter<Core::kSetBackBufferTime>>(NS_METHOD(backBufferTime_set)),
        compiled<&numberGetter<Core::kGetBackBufferLength>>(NS_METHOD(backBufferLength_get)),
        compiled<&inBufferSeekGet>(NS_METHOD(inBufferSeek_get)),
        compiled<&inBufferSeekSet>(NS_METHOD(inBufferSeek_set)),
    },
    {
        classBinding<&createClassWithInstances<&NS::createInstance>, razuvez::ClassClosure, NS>(
            classes::zephyl_net_NetStream),
    }};

#undef NS_METHOD
#undef INFO_METHOD

} // namespace

} // namespace coreplayer::api
