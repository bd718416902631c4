#pragma once

// The player core's part of the process-wide platform globals, shared by all
// players: the players' registry, the fast random source, the charset
// registry and the flags the core reads. The platform shell derives its own
// globals from it and supplies the player factory.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "player/core/player/DebuggerSettings.h"
#include "player/core/player/LogSettings.h"
#include "player/core/player/PlayerAsyncTaskList.h"
#include "player/core/player/PlayerList.h"
#include "player/core/player/RenderPacer.h"
#include "player/core/player/SettingsRecord.h"
#include "player/core/player/TextEngineLockState.h"
#include "player/core/player/VirtualGlobals.h"
#include "player/core/util/TRandomFast.h"
#include "player/net/security/LocalSecurityEnforcement.h"
#include "player/storage/FileManager.h"
#include "vm/gc/OOMListener.h"
#include "vm/gc/TMutex.h"

namespace TVgc {
class GC;
}

namespace razuvez {
class VmCore;
}

namespace coreplayer {

class CharsetRegistry;
class HashTable;
class CorePlayer;
class SecurityContext;

class PlatformGlobals : public TVgc::OOMListener {
public:
    // The shell's globals, made by the factory it installs.
    using Factory = PlatformGlobals* (*)();
    static void installFactory(Factory factory);
    static PlatformGlobals* create();

    PlatformGlobals();
    ~PlatformGlobals() override;
    PlatformGlobals(const PlatformGlobals&) = delete;
    PlatformGlobals& operator=(const PlatformGlobals&) = delete;

    // A file manager of the platform's; a platform without files has none.
    virtual std::unique_ptr<FileManager> createFileManager() { return nullptr; }

    // Every player holds the globals from its construction to its
    // destruction. The first hold reads the settings files of the bundle
    // folder, starts listening to the page heap and then starts the
    // platform's part; the last frees the settings' texts and lists, the
    // native extensions' tables and the local-security flags, and ends with
    // the platform's part and the log category mask. A worker's player
    // holds them like any other.
    void acquire();
    void release();
    // The holds: one per live player.
    int32_t playerCount() const { return m_acquisitions; }
    // Where the first hold reads the settings files from; empty for none.
    std::string bundleFolder;

    // A new platform player, on a collector made from the settings files'
    // collector switches when none is given (its caller deletes that
    // collector after the player); null while the heap aborts or when no
    // player could be made.
    CorePlayer* createPlatformPlayer(TVgc::GC* gc);

    // The process-wide player list; a removed player leaves a hole that the
    // next player fills or the end of the last walk closes.
    void registerPlayer(CorePlayer* player) { m_players.add(player); }
    void unregisterPlayer(CorePlayer* player) { m_players.remove(player); }
    bool isRegistered(const CorePlayer* player) { return m_players.contains(player); }
    PlayerList& players() { return m_players; }
    // The activity level of the players that run: 1 when one keeps the
    // device awake, 2 when one blocks the idle timer, else 0.
    int32_t idleTimerState();

    // The native extensions' live contexts: a table and its lock, made
    // once; and the table of linked extensions, the first one given kept
    // (and owned: true when this one was taken).
    void ensureLiveContextSet(HashTable*& table, TVgc::TMutex*& lock);
    bool setExtensionTable(HashTable* table);
    HashTable* extensionTable() const { return m_extensionTable; }

    PlayerAsyncTaskList& asyncTasks() { return m_asyncTasks; }
    // The heap is aborting: every player stops what it does. A new
    // platform player clears it.
    void setAborting() { m_aborting = true; }
    bool aborting() const { return m_aborting; }

    // Made on first use, by whichever worker's player asks first.
    CharsetRegistry& charsetRegistry();

    // The font engine's host, shared by every player and worker: stored by
    // the text code (which makes it once under a lock of its own), read
    // without one, deleted by the last release.
    PlatformTextEngine* fontEngine() const { return m_fontEngine.load(std::memory_order_acquire); }
    void setFontEngine(PlatformTextEngine* engine) { m_fontEngine.store(engine, std::memory_order_release); }
    // Taken around all line layout of every player; see TextEngineLock.
    TextEngineLockState& textEngineLock() { return m_textEngineLock; }
    TRandomFast& random() { return m_random; }

    bool debuggerMode = false;
    // The wall clock, in milliseconds since the epoch, when the globals
    // were made (the telemetry's ".player.global.date").
    const double setupTimeMs;
    // What the older engine's capabilities query answers to its second
    // method.
    double capabilitiesQueryNumber = 0;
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
    // Stage video goes through the software plane whatever the display
    // context offers, and its frames carry a marker that tells so.
    bool forceSoftwareVideo = false;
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
    // The unread bytes a script URLStream keeps before its load fails with
    // an ioError, so that a script that never reads cannot grow the
    // process without bound.
    uint64_t streamBufferCapBytes = uint64_t(1) << 30;
    // The other keys of the settings files.
    SettingsRecord settings;
    // The test-automation configuration script reads; empty when the shell
    // was given none.
    std::string testAutomationConfiguration;

    // ---- Questions over the settings (PlatformGlobalsSettings.cpp) ----
    // Each switch of the administrator; never for application or trusted
    // content (a null context is neither).
    bool isAVHardwareDisabled(const SecurityContext* context) const;
    bool isLocalFileReadDisabled(const SecurityContext* context) const;
    bool isFileUploadDisabled(const SecurityContext* context) const;
    bool isFileDownloadDisabled(const SecurityContext* context) const;
    bool isFullScreenDisabled(const SecurityContext* context) const;
    bool isFullScreenInteractiveDisabled(const SecurityContext* context) const;
    bool isDeviceFontEnumerationDisabled(const SecurityContext* context) const;
    // Whether a domain is one of the administrator's, ASCII case ignored.
    bool isUploadDomainEnabled(const char* domain) const;
    bool isDownloadDomainEnabled(const char* domain) const;
    // The switch, or a debugger attached to the caller's VM core.
    bool shouldSuppressExceptionDialogs(const razuvez::VmCore* callerCore) const;
    // 3 when a trust list holds the path (or a "file://" URL's path) or a
    // folder of it, the user's only when the administrator allows it; else 0.
    int32_t isLocalPathTrusted(const char* urlOrPath);
    uint8_t localTrustAnswer();
    TVgc::TMutex& settingsLock() { return m_settingsLock; }
    // Whether local files are sandboxed, for every player of the process.
    LocalSecurityEnforcement& localSecurityEnforcement() { return m_localSecurity; }
    // "LocalFileLegacyAction": 3 when set true, 2 when set false, 0 when not
    // given. Old local content is trusted with 3, and no notice asks the
    // user about it with 2.
    int32_t localFileLegacyAction = 0;
    // The user may be asked to trust local content; no settings file of
    // this platform lets them.
    bool mayAskLocalTrust = false;

    // The device input emulation; null brings back the one that emulates
    // nothing.
    VirtualGlobals& virtualGlobals() { return *m_virtualGlobals; }
    void setVirtualGlobals(std::unique_ptr<VirtualGlobals> globals);
    // The input mode the emulation last took.
    int32_t emulatedInputMode = 0;

    // The diagnostic files' start-up, once the user settings file was read:
    // the error output may go to the trace file, the policy-file log may
    // start empty. A platform without files has none.
    virtual void startLogs() {}
    // A line of the OEM settings file that no key of the player's matched,
    // from its first letter to its end: the platform's own keys. This
    // platform has none.
    virtual void readOemLine(std::string_view line) {}

    // The log categories written to files ("EnableFileLogging"): bit n
    // turns category n on; category 8 never is. Bit 0 turns profiling on.
    // Read from any thread.
    uint32_t fileLoggingMask() const { return m_fileLoggingMask.load(std::memory_order_relaxed); }
    void setFileLoggingMask(uint32_t mask) { m_fileLoggingMask.store(mask & ~kUnloggedCategoryBit, std::memory_order_relaxed); }
    bool logsCategory(int32_t category) const
    {
        return category >= 0 && category < 32 && (fileLoggingMask() >> category & 1) != 0;
    }

protected:
    // The shell's player on the collector.
    virtual CorePlayer* constructPlatformPlayer(TVgc::GC* gc) = 0;
    // The platform's services that live while players hold the globals:
    // started once the settings files were read, stopped by the last
    // release before the log category mask is cleared.
    virtual void startPlatformHold() {}
    virtual void endPlatformHold() {}

private:
    static constexpr uint32_t kUnloggedCategoryBit = 0x100;
    static constexpr int32_t kLiveContextBuckets = 127;

    // The page heap's status: an abort stops every player, a soft limit
    // gives free pages back.
    void memoryStatusChange(uint32_t from, uint32_t to) override;
    void startHolding();
    void stopHolding();

    TVgc::TMutex m_lock;
    TVgc::TMutex m_settingsLock;
    PlayerList m_players;
    int32_t m_acquisitions = 0;
    bool m_listening = false;
    HashTable* m_extensionTable = nullptr;
    HashTable* m_liveContexts = nullptr;
    TVgc::TMutex* m_liveContextLock = nullptr;
    CharsetRegistry* m_charsets = nullptr;
    std::atomic<PlatformTextEngine*> m_fontEngine{nullptr};
    TextEngineLockState m_textEngineLock;
    TRandomFast m_random;
    PlayerAsyncTaskList m_asyncTasks;
    std::atomic<bool> m_aborting{false};
    std::atomic<uint32_t> m_fileLoggingMask{0};
    LocalSecurityEnforcement m_localSecurity;
    std::unique_ptr<VirtualGlobals> m_virtualGlobals = std::make_unique<VirtualGlobals>();
};

} // namespace coreplayer
