#pragma once

// The native behind "arguments" of an activation object: method 0 reads
// it, making the arguments array of the running context's argument slots
// on the first read and keeping it in the variable; method 1 stores the
// value given, which later reads answer.

namespace coreplayer {

struct NativeCallInfo;

void argumentsPropertyNative(NativeCallInfo* call);

} // namespace coreplayer
