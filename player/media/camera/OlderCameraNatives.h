#pragma once

// The older engine's Camera (class 2102) over the player's camera
// instances: the methods setMode (0), setQuality (1), setKeyFrameInterval
// (2), setMotionLevel (3) and setLoopback (4), each ignored with too few
// arguments; fifteen read-only properties read through ids 100 to 114 (a
// write comes as id 1000 and changes nothing); and the class functions get
// (200) and names (201). A call on an object that is no camera of the
// player does nothing.

#include <cstdint>

namespace coreplayer {

class ScriptObject;
struct NativeCallInfo;

class OlderCameraNatives {
public:
    static constexpr uint32_t kClassId = 2102;
    enum Method : uint32_t {
        kSetMode = 0,
        kSetQuality = 1,
        kSetKeyFrameInterval = 2,
        kSetMotionLevel = 3,
        kSetLoopback = 4,
        kFirstProperty = 100,
        kPropertyWrite = 1000,
        kGet = 200,
        kNames = 201,
    };
    static constexpr int32_t kPropertyCount = 15;

    // Puts the dispatcher into the engine's table.
    static bool install();
    static void dispatch(NativeCallInfo* call);
    // The properties on the object's prototype (the object itself without
    // one), once.
    static void registerProperties(ScriptObject& object);
};

} // namespace coreplayer
