#pragma once

// The wait the microphone input tests give an input: the milliseconds it
// waited, added up, and no sleep.

#include <cstdint>

namespace mictest {

inline int32_t g_inputWaitMs = 0;

inline void countInputWait(int32_t milliseconds)
{
    g_inputWaitMs += milliseconds;
}

} // namespace mictest
