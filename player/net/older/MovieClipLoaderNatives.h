#pragma once

// The older engine's MovieClipLoader (class 112, native kind 22): the
// constructor gives the object its "_listeners" (the object itself first)
// and, from SWF 9, checkPolicyFile false; load (100) queues a movie or image
// for a clip, a clip path or a level, with a listener record that reports
// the load's progress to the loader's listeners; progress (101) answers the
// target's byte counts; unload (102) queues the empty load that clears the
// target. Levels and level paths need a sandbox that may act on the root
// movie. "asfunction:" URLs are refused, also after leading white space.

#include <cstdint>

namespace coreplayer {

struct NativeCallInfo;

class MovieClipLoaderNatives {
public:
    static constexpr uint32_t kClassId = 112;
    static constexpr uint8_t kLoaderKind = 22;
    enum Method : uint32_t { kConstruct = 0, kLoadClip = 100, kProgress = 101, kUnloadClip = 102 };

    static bool install();
    static void dispatch(NativeCallInfo* call);
};

} // namespace coreplayer
