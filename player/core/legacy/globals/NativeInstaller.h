#pragma once

// The dispatcher of class 4: (object, class id, names, first index) puts a
// native of the class under each comma-separated name on the object. A name
// may begin with the version from which script sees it ("6" to "10"; a
// lone "1" is dropped). Method 1 installs accessors, a getter and a setter
// of consecutive indices per name; any other method one function per name.

#include <cstdint>

namespace coreplayer {

struct NativeCallInfo;

class NativeInstaller {
public:
    static constexpr uint64_t kAccessors = 1;
    static void dispatch(NativeCallInfo* call);
    // The visibility bits a name's version prefix gives; the prefix is
    // taken off the name.
    static uint32_t takeVersionPrefix(const char*& name);
};

} // namespace coreplayer
