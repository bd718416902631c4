#pragma once

// The dispatcher of class 102: toUpperCase (0) and toLowerCase (1 and any
// higher index) of the text of the receiver, changing ASCII letters only.
// A movie's double-byte characters and every other unit stay as they are.

namespace coreplayer {

struct NativeCallInfo;

class StringCaseNatives {
public:
    enum Method : int { kToUpperCase = 0, kToLowerCase = 1 };
    static void dispatch(NativeCallInfo* call);
};

} // namespace coreplayer
