/*
 * Takes the calls the application makes to its script side and turns them into lines of text in
 * call order, so a test can compare a whole sequence at once. Questions are answered from public
 * flags that the test sets beforehand.
 */
#pragma once

// What script would have seen of the application, one line a step; invoke
// events are kept whole.

#include <string>
#include <vector>

#include "player/core/runtime/ApplicationScriptSide.h"

namespace vyr {

// The flags do not follow the calls: creating or closing a window leaves windowOpen alone, and
// setAutoExit adds a line without changing exitsAutomatically. The two plain queries, autoExit and
// anyNativeWindowOpen, leave no line.
class RecordedScripts : public coreplayer::ApplicationScriptSide {
public:
    void createNativeApplication(const std::string& id, const std::string& publisher, const char* version,
                                 int32_t patch) override
    {
        // The version is joined to a string and so must not be null; the same holds for code and
        // level of a status event.
        steps.push_back("application " + id + " '" + publisher + "' " + version + " " + std::to_string(patch));
    }
    void setApplicationDescriptor(const std::string& text) override { steps.push_back("descriptor " + text); }
    void setApplicationVersion(const std::string& version) override { steps.push_back("version " + version); }
    void setApplicationDirectory(const std::string& folder) override { steps.push_back("directory " + folder); }
    WindowId createNativeWindow(const coreplayer::WindowInitOptions& options, const std::string& title) override
    {
        steps.push_back("window " + options.type + " " + options.systemChrome + " " + title);
        // A fixed id, so a later resize of this window reads "resize 7".
        return 7;
    }
    bool autoExit() override { return exitsAutomatically; }
    void setAutoExit(bool on) override { steps.push_back(on ? "autoExit true" : "autoExit false"); }
    bool anyNativeWindowOpen() override { return windowOpen; }
    void closeMainWindow() override { steps.push_back("close window"); }
    bool dispatchExiting(bool cancelable) override
    {
        steps.push_back(cancelable ? "exiting" : "exiting, not cancelable");
        // True means script prevented the exit, which it can do only when the event is cancelable;
        // otherwise preventsExit is ignored.
        return cancelable && preventsExit;
    }
    void dispatchSuspend() override { steps.push_back("suspend"); }
    void dispatchWindowResize(WindowId window) override { steps.push_back("resize " + std::to_string(window)); }
    void dispatchStatusEvent(const char* code, const char* level) override
    {
        steps.push_back(std::string("status ") + code + " " + level);
    }
    bool dispatchInvokeEvent(const coreplayer::InvokeEventData& event) override
    {
        // Stored as a copy, so the event can be examined after the caller's own is gone.
        invokes.push_back(event);
        return cancelsInvokes;
    }

    std::vector<std::string> steps;
    std::vector<coreplayer::InvokeEventData> invokes;
    bool exitsAutomatically = true;
    bool windowOpen = false;
    bool preventsExit = false;
    bool cancelsInvokes = false;
};

} // namespace vyr
