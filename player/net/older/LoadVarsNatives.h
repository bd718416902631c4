#pragma once

// The loading natives of the older engine's LoadVars and XML objects
// (class 301): load (0) a URL into the object, send (1) its variables to a
// URL or a browser window, send and load (2) into another object, and
// decode (3) URL-encoded text into the object. Requests go to the player's
// queue; one that carries the script's "_customHeaders" first waits for the
// target's policy file, and a refusal then calls the target's
// onData(undefined). "asfunction:" URLs are refused, also after leading
// white space.

#include <cstdint>

namespace coreplayer {

struct NativeCallInfo;

class LoadVarsNatives {
public:
    static constexpr uint32_t kClassId = 301;
    enum Method : uint32_t { kLoad = 0, kSend = 1, kSendAndLoad = 2, kDecode = 3 };

    static bool install();
    static void dispatch(NativeCallInfo* call);
};

} // namespace coreplayer
