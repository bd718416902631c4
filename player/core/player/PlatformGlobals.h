#pragma once

// The player core's part of the process-wide platform globals, shared by all
// players: the players' registry, the fast random source, the charset
// registry and the flags the core reads. The platform shell derives its own
// globals from it and supplies the player factory.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/core/player/DebuggerSettings.h"
#include "player/core/player/LogSettings.h"
#include "player/core/player/PlayerAsyncTaskList.h"
#include "player/core/player/RenderPacer.h"
#include "player/core/util/ArrayList.h"
#include "player/core/util/TRandomFast.h"
#include "player/storage/FileManager.h"
#include "vm/gc/TMutex.h"

namespace TVgc {
class GC;
}

namespace coreplayer {

class CharsetRegistry;
class CorePlayer;

class PlatformGlobals {
public:
    // The shell's globals, made by the factory it installs.
    using Factory = PlatformGlobals* (*)();
    static void installFactory(Factory factory);
    static PlatformGlobals* create();

    PlatformGlobals();
    virtual ~PlatformGlobals();
    PlatformGlobals(const PlatformGlobals&) = delete;
    PlatformGlobals& operator=(const PlatformGlobals&) = delete;

    // A new platform player on the collector; null when none could be made.
    virtual CorePlayer* createPlatformPlayer(TVgc::GC* gc) = 0;
    // A file manager of the platform's; a platform without files has none.
    virtual std::unique_ptr<FileManager> createFileManager() { return nullptr; }

    // Counts the players that share the globals.
    void addPlayer(CorePlayer* player);
    void removePlayer(CorePlayer* player);
    int32_t playerCount() const { return m_playerCount; }

    // The process-wide player list; a removed player leaves a free slot.
    void registerPlayer(CorePlayer* player);
    void unregisterPlayer(CorePlayer* player);
    bool isRegistered(const CorePlayer* player) const;
    // 1 when a running player keeps the device awake, 2 when one blocks the
    // idle timer, else 0.
    int32_t idleTimerState();

    PlayerAsyncTaskList& asyncTasks() { return m_asyncTasks; }
    // The heap is aborting: every player stops what it does.
    void setAborting() { m_aborting = true; }
    bool aborting() const { return m_aborting; }

    // Made on first use, by whichever worker's player asks first.
    CharsetRegistry& charsetRegistry();
    TRandomFast& random() { return m_random; }

    bool debuggerMode = false;
    // Copied by every new player.
    bool timerFlag = false;
    // "AS3Sampling": the main player's core keeps a call-stack sampler;
    // "AS3AutoStartSampling": it samples from start-up.
    bool scriptSampling = false;
    bool scriptSamplingAtStart = false;
    // The debugger keys, kept here until the settings manager stores them.
    DebuggerSettings debuggerSettings;
    // "SuppressDebuggerExceptionDialogs": trace output and uncaught errors
    // stay off the platform's trace hook.
    bool suppressDebuggerExceptionDialogs = false;
    // Every security context of every player counts as trusted.
    bool contentTrusted = false;
    // The user's answer for reads no policy file allowed, for every domain:
    // 2 refuse, 3 allow, anything else asks per domain.
    int32_t globalPermissionSetting = 0;
    // "ScriptStuckTimeout" in milliseconds; 0 for none.
    int32_t scriptTimeoutOverrideMs = 0;
    // The administrator's "PreloadSwf" entries, in file order; the main
    // player takes them once.
    std::vector<std::string> preloadSwfs;
    // The adaptive render rate's settings; the settings files set them.
    AdaptRateSettings adaptRate;
    // The diagnostic files' switches of the user settings file.
    LogSettings logSettings;
    // "LocalFileReadDisable": content that is neither trusted nor the
    // application's may not read local files.
    bool localFileReadDisable = false;

    // The diagnostic files' start-up, once the user settings file was read:
    // the error output may go to the trace file, the policy-file log may
    // start empty. A platform without files has none.
    virtual void startLogs() {}

    // The log categories written to files ("EnableFileLogging"): bit n
    // turns category n on; category 8 never is. Bit 0 turns profiling on.
    uint32_t fileLoggingMask() const { return m_fileLoggingMask; }
    void setFileLoggingMask(uint32_t mask) { m_fileLoggingMask = mask & ~kUnloggedCategoryBit; }
    bool logsCategory(int32_t category) const
    {
        return category >= 0 && category < 32 && (m_fileLoggingMask >> category & 1) != 0;
    }

private:
    static constexpr uint32_t kUnloggedCategoryBit = 0x100;

    TVgc::TMutex m_lock;
    ArrayList m_players;
    // Background workers make and delete their players on their own threads.
    std::atomic<int32_t> m_playerCount{0};
    CharsetRegistry* m_charsets = nullptr;
    TRandomFast m_random;
    PlayerAsyncTaskList m_asyncTasks;
    bool m_aborting = false;
    uint32_t m_fileLoggingMask = 0;
};

} // namespace coreplayer
