#pragma once

// The older engine's FileReferenceList (class 2205): browse (0) with an
// optional type list opens the dialog of several files; each chosen file
// becomes a FileReference of the engine, made by the global constructor
// "zephyl.net.FileReference", in the list's "fileList", and the list hears
// "onSelect" (or "onCancel") with itself. Refusals answer false, other
// method numbers undefined.

#include <cstdint>

namespace coreplayer {

struct NativeCallInfo;

class OlderFileReferenceListNatives {
public:
    static constexpr uint32_t kClassId = 2205;
    enum Method : uint32_t { kBrowse = 0 };
    // The constructor of each chosen file, a variable path from the global.
    static constexpr const char* kFileConstructor = "zephyl.net.FileReference";

    // Puts the dispatcher into the engine's table.
    static bool install();
    static void dispatch(NativeCallInfo* call);
};

} // namespace coreplayer
