#pragma once

// The dispatcher of class 251, the older engine's String: the constructor
// and conversion (0), then valueOf, toString, the case changes, charAt,
// charCodeAt, concat, indexOf, lastIndexOf, slice, substring, split, substr
// and fromCharCode (1 to 14), with the version rules of empty texts,
// positions out of range and separators.

#include <cstdint>

namespace coreplayer {

struct NativeCallInfo;

class StringNatives {
public:
    enum Method : int {
        kConstructor = 0,
        kValueOf = 1,
        kToString = 2,
        kToUpperCase = 3,
        kToLowerCase = 4,
        kCharAt = 5,
        kCharCodeAt = 6,
        kConcat = 7,
        kIndexOf = 8,
        kLastIndexOf = 9,
        kSlice = 10,
        kSubstring = 11,
        kSplit = 12,
        kSubstr = 13,
        kFromCharCode = 14,
    };
    // The native kind of String objects.
    static constexpr uint8_t kStringKind = 6;

    static void dispatch(NativeCallInfo* call);
};

} // namespace coreplayer
