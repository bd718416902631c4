#pragma once

// What the older engine's device classes (camera, microphone) share in
// their dispatchers: texts in the calling movie's encoding, the devices'
// names as an array result, and their read-only properties, put once on
// the class prototype.

#include <cstdint>
#include <string>
#include <vector>

#include "player/core/legacy/ScriptObjectAux.h"
#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class ScriptObject;
struct NativeCallInfo;

class DeviceClassNatives {
public:
    static ScriptAtom text(NativeCallInfo* call, const std::string& value);
    // The result becomes an array of the names.
    static void setNamesResult(NativeCallInfo* call, const std::vector<std::string>& names);
    // The count named properties on the object's prototype (the object
    // itself without one), read through the ids from firstGetter on, a
    // write coming as writeId; nothing when the first is there already.
    static void registerProperties(ScriptObject& object, const char* const* names, int32_t count,
                                   NativeDispatcher dispatcher, uint32_t firstGetter, uint32_t writeId);
};

} // namespace coreplayer
