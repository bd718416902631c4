#pragma once

// The dispatcher of class 103, the older engine's Date: method 256
// constructs (with new) or answers the text of now (called), 257 is UTC,
// and every other method works on the time value of a Date receiver,
// through DateMethods. A receiver that is no Date leaves the result
// undefined.

namespace coreplayer {

class ScriptObject;
struct NativeCallInfo;

class DateNatives {
public:
    static void dispatch(NativeCallInfo* call);
    // Makes a plain object a Date of that time value.
    static void bindTimeValue(ScriptObject* object, double time);
    // The native-data destructor of Date objects.
    static void freeTimeValue(ScriptObject* object, void* block);
};

} // namespace coreplayer
