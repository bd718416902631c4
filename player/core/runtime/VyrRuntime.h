#pragma once

// The application's one runtime object. It lives in static storage, is made
// on first use, owns the player holder and the player's collector (made by
// the start, once the settings files were read), and tears them down when
// the process exits; a call after that makes a fresh one in the same
// storage.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "player/core/runtime/ApplicationRuntime.h"
#include "player/core/runtime/ApplicationScriptSide.h"

namespace razuvez {
class Domain;
class DomainEnv;
class String;
}

namespace TVgc {
class GC;
class GCRoot;
}

namespace coreplayer {

class CorePlayer;
class PlayerToplevel;
class ApplicationExitHost;
class PlayerVmCore;
class RuntimeHost;
class SWFPlayer;

class VyrRuntime final : public ApplicationRuntime {
public:
    static constexpr int32_t kMaxSwfVersion = 38;
    static constexpr const char* kRuntimeVersion = "27.0.0.132";
    static constexpr int32_t kRuntimePatchLevel = 132;
    // Raised when the content is newer than the maximum SWF version.
    static constexpr int32_t kErrContentTooNew = 3311;

    static VyrRuntime& instance();
    // What the process-exit handler does; nothing when no runtime exists.
    static void destroyInstance();
    static bool exists();
    // Told, once, the bytes the fixed-size allocator still held when the
    // runtime's destruction destroyed the page heap: the shell's leak report.
    using LeakReporter = void (*)(size_t leakedBytes);
    static void installLeakReporter(LeakReporter reporter);

    void start(const char16_t* applicationFolder, const char16_t* contentPath, bool debuggerMode, bool debugBuiltin,
               const char16_t* debuggerHost) override;
    void onStarted(bool debuggerMode, bool debugBuiltin) override;
    // Both tell the installed exit host; nothing without one.
    void exitApplication(int32_t exitCode) override;
    void cancelSystemExit() override;
    void installExitHost(ApplicationExitHost* host) { m_exitHost = host; }

    // The application's script objects; null until their classes install
    // them, which the caller keeps alive while installed.
    void installScriptSide(ApplicationScriptSide* scriptSide) { m_scriptSide = scriptSide; }
    ApplicationScriptSide* scriptSide() const { return m_scriptSide; }
    // Keeps both ids and makes the native application object of this
    // runtime's version.
    void registerApplication(const std::string& applicationId, const std::string& publisherId);
    const std::string& applicationId() const { return m_applicationId; }
    const std::string& publisherId() const { return m_publisherId; }
    // A NativeWindow on a copy of the options, with the title; 0 when there
    // are no script objects.
    ApplicationScriptSide::WindowId createInitialWindow(const WindowInitOptions& options, const std::string& title);
    // An InvokeEvent of type "invoke", neither bubbling nor cancelable,
    // dispatched on the native application.
    void dispatchInvokeEvent(const InvokeEventData& event);

    // Stores the descriptor's API version in the player and lowers the
    // player's API version to the content's; false when the content is newer
    // than the maximum SWF version.
    bool checkContentSwfVersion(const char* contentUrl, int32_t descriptorApiVersion);
    // Error 3311 on the application toplevel, which must exist.
    [[noreturn]] void raiseContentTooNew();
    // The version byte of an "app:" URL's file when it starts with a SWF
    // signature. The URL names a file inside the application folder only.
    bool readContentSwfVersion(const char* url, int32_t& version);
    // The file an "app:" URL names inside the application folder; empty for
    // another URL or one that would leave the folder.
    std::string applicationFilePath(const char* url) const;
    // Drops the runtime's links to what the player made.
    void reset();

    // Null until the start.
    TVgc::GC* gc() const { return m_gc; }
    SWFPlayer* holder() const { return m_holder; }
    CorePlayer* player() const { return m_player; }
    PlayerVmCore* vmCore() const { return m_vmCore; }
    // The root movie's toplevel, over the builtin and API libraries, and the
    // domain it defines the API in; null when the start did not reach them.
    PlayerToplevel* applicationToplevel() const { return m_applicationToplevel; }
    razuvez::DomainEnv* applicationDomainEnv() const { return m_applicationDomainEnv; }
    razuvez::Domain* applicationDomain() const { return m_applicationDomain; }
    // The host services the core asks; null before the player started.
    RuntimeHost* host() const { return m_host.get(); }
    razuvez::String* applicationFolder() const { return m_applicationFolder; }
    bool debuggerMode() const { return m_debuggerMode; }
    int32_t maxSwfVersion() const { return m_maxSwfVersion; }
    // The version the application's content is held to: the maximum, or
    // the newest before one is set.
    int32_t applicationSwfVersion() const { return m_maxSwfVersion > 0 ? m_maxSwfVersion : kLatestSwfVersion; }
    // The descriptor's maxSWFMajorVersion replaces it before the content
    // check; the player keeps it as its limit.
    void setMaxSwfVersion(int32_t version);
    // Content newer than the maximum then runs as the maximum.
    void setAllowNewerContent(bool allow) { m_allowNewerContent = allow; }

private:
    VyrRuntime();
    ~VyrRuntime() override;

    void startPlayer(const char16_t* applicationFolder, bool debuggerMode, bool debugBuiltin,
                     const char16_t* debuggerHost, CorePlayer* player);
    void startHost();
    // Takes the player's collector as the runtime's, or makes one when
    // there is no player; once.
    void adoptCollector(CorePlayer* player);
    // The file manager's application-support folder + the application's id
    // (and "." + the publisher's id when there is one) + "/Local Store";
    // empty before the application is known or for an id that would name a
    // folder elsewhere.
    std::string applicationStorageFolder() const;
    void startApplicationToplevel();
    // In debugger mode: the debugger settings take the descriptor's port
    // and the debugger host, and a debugger is waited for when they listen.
    void configureDebuggerConnection(const char16_t* debuggerHost);
    // What start-up raises is written to the core's console and start-up goes on.
    template <typename Step>
    void runReportingErrors(Step step);

    TVgc::GC* m_gc = nullptr;
    TVgc::GCRoot* m_root = nullptr;
    // Stored with counted stores: the zero-count reap would free a string that
    // only this root holds.
    razuvez::String* m_applicationFolder = nullptr;
    CorePlayer* m_player = nullptr;
    // Made by startPlayer for the main player; destroyed before the player.
    PlayerVmCore* m_vmCore = nullptr;
    PlayerToplevel* m_applicationToplevel = nullptr;
    razuvez::Domain* m_applicationDomain = nullptr;
    razuvez::DomainEnv* m_applicationDomainEnv = nullptr;
    std::unique_ptr<RuntimeHost> m_host;
    SWFPlayer* m_holder = nullptr;
    static constexpr int32_t kLatestSwfVersion = 66;
    int32_t m_maxSwfVersion = 0;
    bool m_allowNewerContent = false;
    bool m_debuggerMode = false;
    ApplicationExitHost* m_exitHost = nullptr;
    ApplicationScriptSide* m_scriptSide = nullptr;
    std::string m_applicationId;
    std::string m_publisherId;
};

} // namespace coreplayer
