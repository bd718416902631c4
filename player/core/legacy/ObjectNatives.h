#pragma once

// The dispatcher of class 101 (Object and Function): watching variables,
// accessor properties, an object's value and text, the own-property,
// enumerable and prototype tests, the Object constructor, calling and
// applying a function, broadcasting an event to an object's "_listeners",
// and registering a class for a clip symbol.

namespace coreplayer {

struct NativeCallInfo;

class ObjectNatives {
public:
    enum Method : int {
        kWatch = 0,
        kUnwatch = 1,
        kAddProperty = 2,
        kValueOf = 3,
        kToString = 4,
        kHasOwnProperty = 5,
        kIsPrototypeOf = 6,
        kIsPropertyEnumerable = 7,
        kRegisterClass = 8,
        kConstructor = 9,
        kCall = 10,
        kApply = 11,
        kBroadcastMessage = 12,
    };
    static void dispatch(NativeCallInfo* call);
};

} // namespace coreplayer
