#pragma once

// The dispatcher of class 101 (Object and Function) as far as the object
// model reaches: watching variables (method 0), stopping a watch (1),
// accessor properties (2) and the Object constructor (9). Its other
// methods come with the script glue and leave the result undefined.

namespace coreplayer {

struct NativeCallInfo;

class ObjectNatives {
public:
    enum Method : int {
        kWatch = 0,
        kUnwatch = 1,
        kAddProperty = 2,
        kConstructor = 9,
    };
    static void dispatch(NativeCallInfo* call);
};

} // namespace coreplayer
