#include "player/core/runtime/VyrRuntime.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/DebuggerSettings.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/runtime/ApplicationExitHost.h"
#include "player/core/runtime/ProcessCleanup.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/runtime/SWFPlayer.h"
#include "player/core/util/CStrings.h"
#include "player/core/util/TextEncodings.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/storage/FileManager.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/TryFrame.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/SystemAlloc.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"
#include "vm/gc/HeapEntryLock.h"
#include "vm/gc/HeapSettings.h"
#include "vm/gc/SpinLock.h"
#include "vm/gc/WriteBarrier.h"
#include "vm/platform/PlatformOutput.h"

namespace coreplayer {

namespace {

alignas(VyrRuntime) unsigned char g_storage[sizeof(VyrRuntime)];
VyrRuntime* g_runtime = nullptr;
bool g_exitHandlerRegistered = false;
std::atomic<VyrRuntime::LeakReporter> g_leakReporter{nullptr};

constexpr const char* kAppScheme = "app:";

void destroyAtExit()
{
    VyrRuntime::destroyInstance();
}

// The runtime's collector needs the page heap: it is made here, before the
// player factory would make it.
void ensurePageHeap()
{
    TVgc::initEntryLock();
    if (TVgc::GCHeap::instance())
        return;
    TVgc::HeapSettings settings;
    TVgc::readHeapLimitEnvironment(settings);
    settings.initialSize = 256;
    settings.returnMemory = false;
    TVgc::GCHeap::init(settings);
}

bool entryRefused()
{
    TVgc::entryLock().lock();
    const bool refused = TVgc::GCHeap::entryRefused();
    TVgc::entryLock().unlock();
    return refused;
}

// API versions by SWF version: 1 up to 9, then 2v - 11 up to 37, then 65.
int32_t apiVersionForSwf(int32_t version)
{
    if (version <= 9)
        return 1;
    return version <= 37 ? 2 * version - 11 : 65;
}

int32_t hexValue(char c)
{
    return hexDigitValue(static_cast<unsigned char>(c));
}

// The path an "app:" URL names inside the application folder: the query
// and fragment cut off, %XX decoded, "." and ".." resolved. Empty when the
// path would leave the folder, hold a NUL, be malformed UTF-8 or be empty.
std::string folderRelativePath(const char* url)
{
    std::string raw(url + std::strlen(kAppScheme));
    raw = raw.substr(0, raw.find_first_of("?#"));
    std::string decoded;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '%' && i + 2 < raw.size() && hexValue(raw[i + 1]) >= 0 && hexValue(raw[i + 2]) >= 0) {
            decoded += char(hexValue(raw[i + 1]) << 4 | hexValue(raw[i + 2]));
            i += 2;
        } else {
            decoded += raw[i];
        }
    }
    if (decoded.find('\0') != std::string::npos || !isStrictUtf8(reinterpret_cast<const uint8_t*>(decoded.data()), decoded.size()))
        return "";
    std::vector<std::string> segments;
    size_t start = 0;
    while (start <= decoded.size()) {
        const size_t slash = std::min(decoded.find('/', start), decoded.size());
        const std::string segment = decoded.substr(start, slash - start);
        start = slash + 1;
        if (segment.empty() || segment == ".")
            continue;
        if (segment == "..") {
            if (segments.empty())
                return "";
            segments.pop_back();
            continue;
        }
        segments.push_back(segment);
    }
    std::string path;
    for (const std::string& segment : segments)
        path += (path.empty() ? "" : "/") + segment;
    return path;
}

// The first four bytes of a file; false when it cannot be read whole.
bool readHeader(const std::string& path, uint8_t (&header)[4])
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ssize_t got;
    do {
        got = read(fd, header, sizeof header);
    } while (got < 0 && errno == EINTR);
    if (close(fd) != 0)
        TVgc::logMessage("closing %s failed: %s\n", path.c_str(), std::strerror(errno));
    return got == ssize_t(sizeof header);
}

bool isSwfSignature(const uint8_t (&header)[4])
{
    const bool knownFirst = header[0] == 'F' || header[0] == 'C' || header[0] == 'Z';
    return knownFirst && header[1] == 'W' && header[2] == 'S' && header[3] != 0;
}

} // namespace

VyrRuntime& VyrRuntime::instance()
{
    if (!g_runtime) {
        g_runtime = new (g_storage) VyrRuntime();
        if (!g_exitHandlerRegistered && std::atexit(destroyAtExit) == 0)
            g_exitHandlerRegistered = true;
    }
    return *g_runtime;
}

bool VyrRuntime::exists()
{
    return g_runtime != nullptr;
}

void VyrRuntime::destroyInstance()
{
    VyrRuntime* runtime = g_runtime;
    if (!runtime)
        return;
    g_runtime = nullptr;
    runtime->~VyrRuntime();
}

VyrRuntime::VyrRuntime()
{
    ensurePageHeap();
}

VyrRuntime::~VyrRuntime()
{
    TVgc::GC* gc = m_gc;
    {
        TVgc::HeapEntryFrame frame;
        if (setjmp(frame.jmpbuf()) == 0) {
            std::optional<TVgc::GCThreadScope> scope;
            if (gc)
                scope.emplace(gc);
            reset();
            delete m_root;
            m_root = nullptr;
            ProcessCleanup::runAll();
            delete m_holder;
            m_holder = nullptr;
        }
    }
    delete gc;
    m_gc = nullptr;
    const bool heapExisted = TVgc::GCHeap::instance() != nullptr;
    const size_t leakedBytes = TVgc::GCHeap::destroy();
    if (const LeakReporter reporter = g_leakReporter.exchange(nullptr); reporter && heapExisted)
        reporter(leakedBytes);
}

void VyrRuntime::installLeakReporter(LeakReporter reporter)
{
    g_leakReporter.store(reporter);
}

void VyrRuntime::start(const char16_t* applicationFolder, const char16_t* contentPath, bool debuggerMode,
                       bool debugBuiltin, const char16_t* debuggerHost)
{
    if (entryRefused())
        return;
    {
        TVgc::HeapEntryFrame frame;
        if (setjmp(frame.jmpbuf()) != 0)
            return;
        std::string bundleFolder;
        if (applicationFolder) {
            char* folder = utf16ToUtf8(applicationFolder, false);
            bundleFolder = folder;
            TVgc::systemFree(folder);
        }
        m_holder = SWFPlayer::instance(debuggerMode, bundleFolder);
        adoptCollector(m_holder->player());
    }
    startPlayer(applicationFolder, debuggerMode, debugBuiltin, debuggerHost, m_holder->player());
}

// The player's collector was made once the settings files were read, so
// their collector switches hold for it; without a player the runtime makes
// its own with the defaults.
void VyrRuntime::adoptCollector(CorePlayer* player)
{
    if (m_gc)
        return;
    m_gc = player ? player->gc() : new TVgc::GC(TVgc::GCHeap::instance(), TVgc::CollectorSettings{});
    m_root = new TVgc::GCRoot(m_gc, this, sizeof *this);
}

void VyrRuntime::onStarted(bool, bool) {}

void VyrRuntime::exitApplication(int32_t exitCode)
{
    if (!m_exitHost)
        return;
    m_exitHost->setExitCode(exitCode);
    m_exitHost->setInSystemInitiatedExitSequence(false);
    m_exitHost->endApplication();
}

void VyrRuntime::cancelSystemExit()
{
    if (m_exitHost)
        m_exitHost->setInSystemInitiatedExitSequence(false);
}

void VyrRuntime::registerApplication(const std::string& applicationId, const std::string& publisherId)
{
    m_applicationId = applicationId;
    m_publisherId = publisherId;
    if (m_host) {
        m_host->setStorageFolder(applicationStorageFolder());
        m_host->setApplicationIds(applicationId, publisherId);
    }
    if (m_scriptSide)
        m_scriptSide->createNativeApplication(applicationId, publisherId, kRuntimeVersion, kRuntimePatchLevel);
}

ApplicationScriptSide::WindowId VyrRuntime::createInitialWindow(const WindowInitOptions& options, const std::string& title)
{
    return m_scriptSide ? m_scriptSide->createNativeWindow(options, title) : 0;
}

void VyrRuntime::dispatchInvokeEvent(const InvokeEventData& event)
{
    if (m_scriptSide)
        m_scriptSide->dispatchInvokeEvent(event);
}

void VyrRuntime::setMaxSwfVersion(int32_t version)
{
    m_maxSwfVersion = version;
    if (m_player)
        m_player->versions().swfVersionLimit = version;
}

void VyrRuntime::startPlayer(const char16_t* applicationFolder, bool debuggerMode, bool debugBuiltin,
                             const char16_t* debuggerHost, CorePlayer* player)
{
    m_debuggerMode = debuggerMode;
    m_player = player;
    if (player)
        player->setRuntime(this);
    if (entryRefused() || !m_gc)
        return;
    TVgc::HeapEntryFrame frame;
    if (setjmp(frame.jmpbuf()) != 0)
        return;
    TVgc::GCThreadScope scope(player ? player->gc() : m_gc);
    setMaxSwfVersion(kMaxSwfVersion);
    if (player) {
        m_vmCore = new PlayerVmCore(player, debuggerMode);
        player->setVmCore(m_vmCore);
        // A sampler observes every allocation: only content that asks for
        // sampling pays for one.
        if (player->globals() && player->globals()->scriptSampling)
            m_vmCore->initSampler();
        startApplicationToplevel();
    }
    if (applicationFolder) {
        razuvez::String* folder = razuvez::String::createUtf16(m_gc, applicationFolder, utf16Length(applicationFolder));
        TVgc::GC::writeBarrierRCAtSlot(&m_applicationFolder, folder);
    }
    startHost();
    if (m_vmCore) {
        runReportingErrors([&] {
            onStarted(debuggerMode, debugBuiltin);
            if (debuggerMode)
                configureDebuggerConnection(debuggerHost);
        });
    }
}

// A named debugger host may connect from its machine; without one, the
// settings' own choice stands and no prompt is shown.
void VyrRuntime::configureDebuggerConnection(const char16_t* debuggerHost)
{
    DebuggerSettings settings;
    m_player->readDebuggerSettings(settings);
    m_player->readIncomingDebugSettings(settings);
    if (debuggerHost) {
        settings.localHostOnly = false;
        settings.doNotShow = false;
        razuvez::String* host = razuvez::String::createUtf16(m_gc, debuggerHost, utf16Length(debuggerHost));
        settings.machine = razuvez::StringUtf8View(host).c_str();
    } else {
        settings.doNotShow = true;
    }
    m_player->writeDebuggerSettings(settings);
    m_player->openDebuggerSession();
}

template <typename Step>
void VyrRuntime::runReportingErrors(Step step)
{
    razuvez::TryFrame frame;
    frame.enter(m_vmCore);
    if (setjmp(frame.jmpbuf()) == 0) {
        step();
        frame.leave();
        return;
    }
    razuvez::ExceptionRecord* record = m_vmCore->currentException();
    frame.resumeInCatch();
    frame.leave();
    m_vmCore->reportUncaughtError(record, m_applicationToplevel);
}

// Building the toplevel runs the libraries' entry scripts.
void VyrRuntime::startApplicationToplevel()
{
    runReportingErrors([&] {
        m_applicationToplevel = m_vmCore->initPlayerToplevel();
        m_applicationDomainEnv = m_vmCore->apiDomainEnv();
        m_applicationDomain = m_applicationDomainEnv->domain();
    });
}

std::string VyrRuntime::applicationStorageFolder() const
{
    std::string name = m_applicationId;
    if (!m_publisherId.empty())
        name += "." + m_publisherId;
    FileManager* files = m_player ? m_player->fileManager() : nullptr;
    std::string support;
    if (m_applicationId.empty() || !isPlainPathComponent(name) || !files || !files->applicationSupportFolder(support))
        return {};
    return support + "/" + name + "/Local Store";
}

void VyrRuntime::startHost()
{
    const std::string folder = m_applicationFolder ? razuvez::StringUtf8View(m_applicationFolder).c_str() : "";
    m_host = std::make_unique<RuntimeHost>(folder, applicationStorageFolder());
    m_host->setApplicationRuntime(this);
    m_host->setApplicationIds(m_applicationId, m_publisherId);
    if (m_vmCore)
        m_vmCore->setAppHost(m_host.get());
}

void VyrRuntime::reset()
{
    if (m_player) {
        m_player->setVmCore(nullptr);
        m_player->setRuntime(nullptr);
    }
    m_applicationToplevel = nullptr;
    m_applicationDomainEnv = nullptr;
    m_applicationDomain = nullptr;
    delete m_vmCore;
    m_vmCore = nullptr;
    m_host.reset();
    m_player = nullptr;
    TVgc::GC::clearRCSlot(&m_applicationFolder);
}

std::string VyrRuntime::applicationFilePath(const char* url) const
{
    if (!url || !startsWith(url, kAppScheme) || !m_applicationFolder)
        return "";
    const std::string relative = folderRelativePath(url);
    if (relative.empty())
        return "";
    return std::string(razuvez::StringUtf8View(m_applicationFolder).c_str()) + "/" + relative;
}

bool VyrRuntime::readContentSwfVersion(const char* url, int32_t& version)
{
    const std::string path = applicationFilePath(url);
    uint8_t header[4];
    if (path.empty() || !readHeader(path, header) || !isSwfSignature(header))
        return false;
    version = header[3];
    return true;
}

void VyrRuntime::raiseContentTooNew()
{
    m_applicationToplevel->throwError(kErrContentTooNew);
}

bool VyrRuntime::checkContentSwfVersion(const char* contentUrl, int32_t descriptorApiVersion)
{
    if (m_player)
        m_player->versions().descriptorApiVersion = descriptorApiVersion;
    int32_t version = m_maxSwfVersion;
    if (!readContentSwfVersion(contentUrl, version))
        version = m_maxSwfVersion;
    if (version > m_maxSwfVersion) {
        if (!m_allowNewerContent)
            return false;
        version = m_maxSwfVersion;
    }
    const int32_t apiVersion = std::min(apiVersionForSwf(version), descriptorApiVersion);
    if (m_player && apiVersion < m_player->versions().apiVersion)
        m_player->versions().apiVersion = apiVersion;
    return true;
}

} // namespace coreplayer
