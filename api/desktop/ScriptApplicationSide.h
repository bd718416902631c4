#pragma once

// The script objects the launch and the application's delegate reach,
// made and told in the runtime's application toplevel: the native
// application, the initial native window, and the events the application's
// life raises on them. Installed in the runtime by the program, which keeps
// it for as long as the runtime may ask.

#include <cstdint>
#include <functional>
#include <string>

#include "player/core/runtime/ApplicationScriptSide.h"

namespace coreplayer {
class PlayerToplevel;
class PlayerVmCore;
}

namespace coreplayer::api {

class NativeApplicationObject;
class NativeWindowObject;

class ScriptApplicationSide final : public ApplicationScriptSide {
public:
    // The one window this side makes: the launch's initial window.
    static constexpr WindowId kInitialWindow = 1;

    // The toplevel the application's objects live in, asked each time: null
    // before the runtime's start made it.
    using ToplevelSource = std::function<PlayerToplevel*()>;
    explicit ScriptApplicationSide(ToplevelSource applicationToplevel)
        : m_applicationToplevel(std::move(applicationToplevel))
    {
    }

    void createNativeApplication(const std::string& applicationId, const std::string& publisherId,
                                 const char* runtimeVersion, int32_t patchLevel) override;
    void setApplicationDescriptor(const std::string& xmlText) override;
    void setApplicationVersion(const std::string& version) override;
    void setApplicationDirectory(const std::string& folder) override;
    // A NativeWindow constructed on options of these values: the first one
    // becomes the initial window.
    WindowId createNativeWindow(const WindowInitOptions& options, const std::string& title) override;
    bool autoExit() override;
    void setAutoExit(bool autoExit) override;
    bool anyNativeWindowOpen() override;
    void closeMainWindow() override;
    bool dispatchExiting(bool cancelable) override;
    void dispatchSuspend() override;
    void dispatchWindowResize(WindowId window) override;
    void dispatchStatusEvent(const char* code, const char* level) override;
    bool dispatchInvokeEvent(const InvokeEventData& event) override;

private:
    PlayerToplevel* toplevel() const { return m_applicationToplevel(); }
    PlayerVmCore* core() const;
    // The core's application object; null until the launch or script made
    // one, and so nobody to tell.
    NativeApplicationObject* application() const;
    NativeWindowObject* initialWindow() const;

    ToplevelSource m_applicationToplevel;
};

} // namespace coreplayer::api
