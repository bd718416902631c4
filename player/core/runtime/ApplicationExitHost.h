#pragma once

// What the application delegate keeps of an exit, the code the process ends
// with and whether an exit the system started is under way, and how it ends
// the application once the exit is decided.

#include <cstdint>

namespace coreplayer {

class ApplicationExitHost {
public:
    virtual ~ApplicationExitHost() = default;
    virtual void setExitCode(int32_t code) = 0;
    virtual void setInSystemInitiatedExitSequence(bool inSequence) = 0;
    // The application ends with the kept code; script already saw its
    // "exiting".
    virtual void endApplication() = 0;
};

} // namespace coreplayer
