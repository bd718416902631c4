#pragma once

// The script objects of the application that the launch, the closing of
// windows and the application's life reach: the native application, its
// native windows, its files and the events it dispatches. The classes behind them install one in the
// runtime; without one the runtime makes none of them and the launch goes
// on with the player alone. A script error an operation raises long-jumps
// to its caller's try frame.

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace coreplayer {

// A NativeWindowInitOptions object's values.
struct WindowInitOptions {
    std::string type = "normal";
    std::string systemChrome = "standard";
    bool transparent = false;
    bool minimizable = false;
    bool maximizable = false;
    bool resizable = false;

    bool operator==(const WindowInitOptions&) const = default;
};

// An element of an invoke event's arguments: null, a string, or an object
// whose properties are strings.
using InvokeArgument = std::variant<std::monostate, std::string, std::map<std::string, std::string>>;

// What an InvokeEvent carries.
struct InvokeEventData {
    std::string currentDirectory;
    std::vector<InvokeArgument> arguments;
    std::string reason;

    bool operator==(const InvokeEventData&) const = default;
};

class ApplicationScriptSide {
public:
    // Windows are told apart by number; 0 is none.
    using WindowId = int32_t;

    virtual ~ApplicationScriptSide() = default;

    virtual void createNativeApplication(const std::string& applicationId, const std::string& publisherId,
                                         const char* runtimeVersion, int32_t patchLevel) = 0;
    // The descriptor file's text, as an XML object.
    virtual void setApplicationDescriptor(const std::string& xmlText) = 0;
    virtual void setApplicationVersion(const std::string& version) = 0;
    // A File on the folder.
    virtual void setApplicationDirectory(const std::string& folder) = 0;
    virtual WindowId createNativeWindow(const WindowInitOptions& options, const std::string& title) = 0;
    // True when there is no native application yet.
    virtual bool autoExit() = 0;
    virtual void setAutoExit(bool autoExit) = 0;
    virtual bool anyNativeWindowOpen() = 0;
    // Through the main window's interface: at once while an exit sequence
    // is under way.
    virtual void closeMainWindow() = 0;
    // Dispatches "exiting" on the native application; true when it was
    // cancelable and a listener prevented its default.
    virtual bool dispatchExiting(bool cancelable) = 0;
    // "suspend", neither bubbling nor cancelable.
    virtual void dispatchSuspend() = 0;
    // The stage's "resize" on the window, then the window's first invocation.
    virtual void dispatchWindowResize(WindowId window) = 0;
    // A StatusEvent "status" on the native application.
    virtual void dispatchStatusEvent(const char* code, const char* level) = 0;
    // True when a listener prevented the event's default.
    virtual bool dispatchInvokeEvent(const InvokeEventData& event) = 0;
};

} // namespace coreplayer
