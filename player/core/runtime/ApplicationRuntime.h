#pragma once

// The application's runtime as the application controller sees it: the one
// entry that brings the player up.

#include <cstdint>

namespace coreplayer {

class ApplicationRuntime {
public:
    virtual ~ApplicationRuntime() = default;

    // Folders and the host are NUL-terminated UTF-16; the host may be null.
    virtual void start(const char16_t* applicationFolder, const char16_t* contentPath, bool debuggerMode,
                       bool debugBuiltin, const char16_t* debuggerHost) = 0;
    virtual void onStarted(bool debuggerMode, bool debugBuiltin) = 0;
    // The application ends with the code once the delegate lets it.
    virtual void exitApplication(int32_t exitCode) = 0;
    // An exit the system started is no longer under way.
    virtual void cancelSystemExit() = 0;
};

} // namespace coreplayer
