#pragma once

// The shell's platform globals: the player core's part, the factory that
// makes the shell's player, the pool of background workers, and the
// diagnostic files' process-wide state: the log file manager, which the
// category logs write through while players hold the globals (the base's
// settings lock keeps error reports whole).

#include <memory>
#include <mutex>
#include <string>

#include "platform/ios/CTFileManager.h"
#include "platform/ios/player/PlayerStateListener.h"
#include "platform/ios/system/BackgroundThreadManager.h"
#include "player/core/player/PlatformGlobals.h"
#include "vm/gc/TMutex.h"

namespace vyr {

class CTDeviceServices;

class CTGlobals : public coreplayer::PlatformGlobals {
public:
    // Makes the core's globals factory answer a CTGlobals, and sends the
    // platform threads' log lines to the category logs and their entries
    // through the page heap's guard.
    static void install();
    // The test-automation configuration every globals made from now on hold.
    static void setTestAutomationConfiguration(const std::string& text);

    CTGlobals();
    // With the leak report switched on, the report is written when the
    // runtime destroys the page heap.
    ~CTGlobals() override;

    // Every player hears the application's lifecycle through the globals'
    // state listener.
    coreplayer::CorePlayer* constructPlatformPlayer(TVgc::GC* gc) override;
    PlayerStateListener& stateListener() { return m_stateListener; }
    void startLogs() override;
    // Trace output on, as the settings file's switch turns it on: the trace
    // lines go to the trace file from now on. False when the file could not
    // be opened (the switch stays on).
    bool switchTraceOutputOn();
    std::unique_ptr<coreplayer::FileManager> createFileManager() override;

    // The globals the category logs use: the oldest of those alive; null
    // when there are none. Their worker pool is the rasterizer's.
    static CTGlobals* logging();
    // Made by the players' first hold, dropped by their last release; a
    // writer on another thread keeps the one it took until it is done.
    std::shared_ptr<CTFileManager> logFileManager() const;
    // The touch input modes the player reported supporting (bit 0 touch
    // points, bit 1 gestures); 0 until it did.
    // The orientation of the first player's stage as the window showing it
    // numbers it (1 default, 2 upside down, 3 rotated right, 4 rotated left,
    // 0 another); 1 without a player or a window.
    int32_t stageOrientationCode();
    int32_t supportedInputModes() const { return m_supportedInputModes; }
    void setSupportedInputModes(int32_t modes) { m_supportedInputModes = modes; }

protected:
    void startPlatformHold() override;
    void endPlatformHold() override;

private:
    mutable std::mutex m_logFilesLock;
    std::shared_ptr<CTFileManager> m_logFileManager;
    std::unique_ptr<BackgroundThreadManager> m_workers;
    // The sensors' services while players hold the globals, over the
    // process's motion and location stand-ins.
    std::unique_ptr<CTDeviceServices> m_deviceServices;
    PlayerStateListener m_stateListener;
    int32_t m_supportedInputModes = 0;
};

} // namespace vyr
