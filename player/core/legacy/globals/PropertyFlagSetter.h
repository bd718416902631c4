#pragma once

// The dispatcher of class 1, at any method index: (object, names or null,
// flags to set, flags to clear) changes the attribute bits of the object's
// own variables, all of them for null names, else those the comma-separated
// names find. Setting and clearing nothing sets the object's length to 0.

namespace coreplayer {

struct NativeCallInfo;

class PropertyFlagSetter {
public:
    static void dispatch(NativeCallInfo* call);
};

} // namespace coreplayer
