#pragma once

// The dispatcher of class 3, the conversion functions: String (0), Number
// (1) and Boolean (2) of exactly one value, the object of a value (3: a
// number, text or truth value wrapped by constructing the global Number,
// String or Boolean class with it, anything else as it is), and the text of
// the receiver's number in a radix (4).

namespace coreplayer {

struct NativeCallInfo;

class ConversionNatives {
public:
    enum Method : int { kString = 0, kNumber = 1, kBoolean = 2, kObject = 3, kRadixText = 4 };
    static void dispatch(NativeCallInfo* call);
};

} // namespace coreplayer
