#pragma once

// The application around the device's stage windows: the delegate answers
// for the exit sequence and the application's window, the player for its
// start-up, its OpenGL ES kind and its runtime's SWF limit. Installing it
// gives the player's factory its windows, the player its stage view, and
// the state listener the view that a forced pause takes out of full screen.

#include <cstdint>

#include "platform/ios/app/CTAppStageView.h"
#include "platform/ios/player/CTWindowHost.h"

namespace host {
class HeadlessView;
class Window;
}

namespace vyr {

class CTAppController;
class CTPlayer;

class CTAppWindowHost final : public CTWindowHost {
public:
    // All outlive the host; window may be null. runtimeStartupMs: when the
    // runtime finished starting, wall-clock milliseconds since the epoch.
    CTAppWindowHost(CTAppController& controller, CTPlayer& player, CTAppDescriptor& descriptor, host::Window* window,
                    host::HeadlessView& stageWindow, uint64_t runtimeStartupMs);
    // Takes itself back from the factory and the listener while the
    // player's runtime lives.
    ~CTAppWindowHost() override;
    CTAppWindowHost(const CTAppWindowHost&) = delete;
    CTAppWindowHost& operator=(const CTAppWindowHost&) = delete;

    void install();

    coreplayer::CorePlayer& player() override;
    uint64_t launchTime() override;
    uint64_t runtimeStartupTime() override { return m_runtimeStartupMs; }
    bool inSystemInitiatedExitSequence() override;
    void makeKeyAndVisible() override;
    bool isKeyWindow() override;
    double keyWindowWidth() override;
    double keyWindowHeight() override;
    CTAppDescriptor& descriptor() override { return m_descriptor; }
    double scale() override;
    CTStageViewSide& stageView() override { return m_stageView; }
    void openStageWindow(const std::function<void()>& installViewClient) override;
    void closeStageWindow() override;
    int32_t glesKind() override;
    int32_t swfVersionLimit() override;
    // The player's.
    coreplayer::SRECT fullScreenSourceRect() override;

    CTAppStageView& appStageView() { return m_stageView; }
    const CTAppStageView& appStageView() const { return m_stageView; }

private:
    void connect(bool on);

    CTAppController& m_controller;
    CTPlayer& m_player;
    CTAppDescriptor& m_descriptor;
    host::Window* m_window;
    uint64_t m_runtimeStartupMs;
    CTAppStageView m_stageView;
    bool m_installed = false;
};

} // namespace vyr
