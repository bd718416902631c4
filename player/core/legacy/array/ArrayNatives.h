#pragma once

// The dispatcher of class 252, the older engine's Array: the constructor
// and conversion (0), push, pop, concat, shift, unshift, slice, join,
// splice, toString, sort, reverse and sortOn (1 to 12). Methods 1 to 12 do
// nothing on a receiver that is no object.

namespace coreplayer {

struct NativeCallInfo;

class ArrayNatives {
public:
    enum Method : int {
        kConstructor = 0,
        kPush = 1,
        kPop = 2,
        kConcat = 3,
        kShift = 4,
        kUnshift = 5,
        kSlice = 6,
        kJoin = 7,
        kSplice = 8,
        kToString = 9,
        kSort = 10,
        kReverse = 11,
        kSortOn = 12,
    };
    static void dispatch(NativeCallInfo* call);
};

} // namespace coreplayer
