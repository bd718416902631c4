#pragma once

// The shell's player, a main player of the core. Its platform operations
// run on the main run loop: the display link is a 60 Hz timer of that loop,
// the wake-up for queued messages its one pending wake-up.

#include <map>
#include <string>

#include "platform/ios/DisplayLink.h"
#include "player/core/player/CorePlayer.h"

namespace host {
class RunLoop;
}

namespace vyr {

class CTAppDescriptor;
class CTGlobals;

class CTPlayer : public coreplayer::CorePlayer {
public:
    static constexpr int32_t kOtherPlayerBudgetMs = 3600000;
    // Stream data reaches script between frames at this pace too.
    static constexpr uint32_t kNetworkTimerMs = 10;

    CTPlayer(CTGlobals* globals, TVgc::GC* gc);
    ~CTPlayer() override;

    void teardown() override;
    void requestAsyncService() override;
    bool startFrameTimer(int32_t intervalMs, int32_t second) override;
    using CorePlayer::startFrameTimer;
    void stopFrameTimer() override;
    void reportIdleTimer(int32_t state) override;
    void logLine(const char* text) override;
    // Into the category's file in the documents folder's Logs folder.
    void appendCategoryLog(int32_t category, const char* text) override;
    // Commands that do not begin with "VXCommand:" answer 0; "quit" marks
    // the host's quit request, the player's own quit path doing the rest.
    int32_t hostCommand(const char* command, const char* argument) override;
    bool quitRequested() const { return m_quitRequested; }
    void showAlert(const char* title, const char* message) override;
    bool openUrlInBrowser(const char* url) override;
    int32_t supportedInputModes() override { return 3; }
    // Touch screens show no pointer.
    bool supportsCursor() override { return false; }
    const char* initialWindowSetting(const char* name) override;
    bool canRunInBackground() override;
    // The application controller sets it on becoming active and clears it
    // when the application will resign.
    bool backgroundTicks() override { return m_applicationActive; }
    void setApplicationActive(bool active) { m_applicationActive = active; }
    CorePlayer* platformPlayer() override { return this; }
    void setViewSize(int32_t width, int32_t height) override;
    int32_t parseNotificationStyles(const char* const* names, int32_t count) override;
    void registerForNotifications() override;
    // The directory dialog and the wait for the open dialog's answer are not
    // shown here; both answer 1 and leave their out arguments alone.
    int32_t directoryDialog(const char*, const char*, const char**) override { return 1; }
    int32_t waitForOpenAnswer() override { return 1; }
    // Listens on the loopback address only; the wait and its failures are
    // told through the shell's alerts and log.
    int acceptDebuggerConnection(const char* host, int32_t port) override;
    // The descriptor's debug port, listened on only in its debug mode.
    bool readIncomingDebugSettings(coreplayer::DebuggerSettings& settings) override;
    static bool readIncomingDebugSettings(CTAppDescriptor& descriptor, coreplayer::DebuggerSettings& settings);

    struct ViewSize {
        int32_t width = 0;
        int32_t height = 0;
    };
    ViewSize viewSize() const { return m_viewSize; }

    // The budget of a wake-up's service pass: the frame interval divided by
    // 0.33 once the movie started (unlike the tick, which multiplies).
    int32_t wakeBudgetMs() const;
    // The display link fires at 60 Hz whatever interval the core asks for.
    bool frameTimerRunning() const { return m_displayLink.running(); }
    uint64_t displayLinkTicks() const { return m_displayLinkTicks; }
    // Whether the device's idle timer is held off for this player.
    bool idleTimerDisabled() const { return m_idleTimerDisabled; }

private:
    static void onWake(void* self);
    static void onDisplayLink(void* self);
    static void onNetworkTimer(void* self);
    // False when the player did not come through: it may be gone.
    bool deliverStreamDataGuarded();

    host::RunLoop& m_loop;
    DisplayLink m_displayLink;
    int32_t m_networkTimer = 0;
    uint64_t m_displayLinkTicks = 0;
    bool m_idleTimerDisabled = false;
    bool m_quitRequested = false;
    bool m_applicationActive = true;
    ViewSize m_viewSize;
    std::map<std::string, std::string> m_descriptorTexts;
};

} // namespace vyr
