#pragma once

// The dispatcher of class 14, the older engine's ExternalInterface: the
// container's library installed once, callbacks registered by name, script
// evaluated and requests sent through the player's container (none on this
// platform, so nothing answers), and the XML escaping and script quoting
// the call protocol uses. Every method fails quietly: refused access, no
// container, an empty name or a function that is no object give false,
// null or nothing.

#include <cstdint>

namespace coreplayer {

struct NativeCallInfo;

class ExternalInterfaceNatives {
public:
    static constexpr uint32_t kClassId = 14;
    enum Method : uint64_t {
        kInitJS = 0,
        kObjectID = 1,
        kAddCallback = 2,
        kEvalJS = 3,
        kCallOut = 4,
        kEscapeXML = 5,
        kUnescapeXML = 6,
        kQuoteForScript = 7,
        kAvailable = 8,
        kAnswersFalse = 100,
    };

    static void dispatch(NativeCallInfo* call);
};

} // namespace coreplayer
