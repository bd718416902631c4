#pragma once

// Native class 11 of the older engine: method 0 fills the capabilities
// object it is called on with the server string and the capability record,
// the player's values in their order and then the platform's; method 1
// answers the number the platform globals keep for it.

#include <cstdint>

namespace coreplayer {

class CorePlayer;
class PlayerCapabilities;
class ScriptObject;
struct NativeCallInfo;

class CapabilitiesQuery {
public:
    static constexpr uint32_t kClassId = 11;
    enum Method : uint64_t { kFill = 0, kNumber = 1 };

    static void dispatch(NativeCallInfo* call);
    // Each value as the older engine's text, number, boolean or array.
    static void writeValues(CorePlayer& player, ScriptObject* object, const PlayerCapabilities& values);
};

} // namespace coreplayer
