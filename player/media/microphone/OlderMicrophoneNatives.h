#pragma once

// The older engine's Microphone (class 2104) over the player's microphone
// instances: the methods setSilenceLevel (0), rate (1), gain (2),
// setUseEchoSuppression (3), codec (4), framesPerPacket (5) and
// encodeQuality (6); twelve read-only properties read through ids 100 to
// 111 (a write comes as id 1000 and changes nothing); and the class
// functions get (200) and names (201). A call on an object that is no
// microphone of the player does nothing.

#include <cstdint>

namespace coreplayer {

class ScriptObject;
struct NativeCallInfo;

class OlderMicrophoneNatives {
public:
    static constexpr uint32_t kClassId = 2104;
    enum Method : uint32_t {
        kSetSilenceLevel = 0,
        kSetRate = 1,
        kSetGain = 2,
        kSetUseEchoSuppression = 3,
        kSetCodec = 4,
        kSetFramesPerPacket = 5,
        kSetEncodeQuality = 6,
        kFirstProperty = 100,
        kPropertyWrite = 1000,
        kGet = 200,
        kNames = 201,
    };
    static constexpr int32_t kPropertyCount = 12;

    // Puts the dispatcher into the engine's table.
    static bool install();
    static void dispatch(NativeCallInfo* call);
    // The properties on the object's prototype (the object itself without
    // one), once; the encoding three only for content of version 10 on.
    static void registerProperties(ScriptObject& object);
};

} // namespace coreplayer
