#include "player/core/player/CorePlayer.h"
#include "player/media/camera/CameraInstanceManager.h"
#include "player/media/microphone/MicrophoneInstanceManager.h"

#include <cstring>

#include "player/core/debugger/CorePlayerDebuggerLink.h"
#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/legacy/SharedObjectList.h"
#include "player/core/net/NetContext.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayerCollectorHooks.h"
#include "player/core/player/ObjectAccess.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/core/player/RootMovieInfo.h"
#include "player/core/sensors/PermissionManager.h"
#include "player/core/util/CStrings.h"
#include "player/core/util/PlatformTimer.h"
#include "player/core/vm/PlayerIsolate.h"
#include "player/net/UrlResolution.h"
#include "player/net/file/FileReferenceManager.h"
#include "player/net/local/LocalConnectionManager.h"
#include "player/net/local/LocalSegmentSource.h"
#include "player/net/policy/PolicyFileManager.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"
#include "player/core/telemetry/PlayerTelemetry.h"
#include "player/core/telemetry/SocketTransport.h"
#include "player/core/telemetry/Telemetry.h"

namespace coreplayer {

namespace {

constexpr int32_t kNativeTableBuckets = 127;
constexpr uint16_t kMainCallDepth = 256;
constexpr uint16_t kWorkerCallDepth = 175;

} // namespace

CorePlayer::CorePlayer(PlatformGlobals* globals, TVgc::GC* gc, CorePlayer* rootPlayer)
    : GCRoot(gc), m_globals(globals), m_gc(gc), m_rootPlayer(rootPlayer ? rootPlayer : this),
      m_displayLists(gc), m_actionLists(gc)
{
    m_globals->acquire();
    m_rootMovieScope.clear();
    m_rootMovieScope.enterForCode(this, rootScriptMovie(), nullptr);
    if (isWorkerPlayer())
        m_updateCheckDone = true;
    auto guardedSteps = [this] { constructGuardedSteps(); };
    PlayerEntryGuard::runEntered(*this, guardedSteps);
}

void CorePlayer::constructGuardedSteps()
{
    m_collectorHooks = new CollectorHooks(m_gc, *this);
    m_versions.maxCallDepth = isWorkerPlayer() ? kWorkerCallDepth : kMainCallDepth;
    m_registries.nativeClassRowCache = new HashTable(kNativeTableBuckets);
    m_startTime = platformGetTimerMs();
    m_names.create();
    createActionLists();
    m_globals->registerPlayer(this);
    TVgc::GCHeap::instance()->addOOMListener(this);
    m_fileManager = m_globals->createFileManager();
    m_fileManager2 = m_globals->createFileManager();
    m_globals->idleTimerState();
    m_timerFlag = m_globals->timerFlag;
    m_life.constructed = true;
}

// The collector's before-sweep hook: the dead names and shared objects
// go, and the display objects the sweep frees.
void CorePlayer::beforeSweep()
{
    m_names.sweep();
    if (m_sharedObjects)
        m_sharedObjects->dropUnreachable();
    forgetCollectedDisplayObjects();
}

// An aborting player's worker moves to finishing.
void CorePlayer::setAborting(bool on)
{
    m_life.aborting = on;
    if (on && m_vmCore)
        finishIsolateOfAbortingPlayer(m_vmCore);
}

// The player's cross-domain policy files, which the platform player installs
// as the stream checks' and the policy loads' seams; none before, and after
// teardown.
void CorePlayer::installPolicyFiles()
{
    if (!m_policyFiles)
        m_policyFiles = std::make_unique<PolicyFileManager>(*this);
    m_seams.policyFileChecks = m_policyFiles.get();
    m_seams.policyResponseSink = m_policyFiles.get();
}

LocalConnectionManager* CorePlayer::localConnectionManager(bool perUser, bool create)
{
    std::unique_ptr<LocalConnectionManager>& manager = m_localConnections[perUser ? 1 : 0];
    if (!manager && create && !stopping()) {
        LocalSegmentSource* source = LocalSegmentSource::installed();
        manager = std::make_unique<LocalConnectionManager>(
            *this, source ? source->segment(perUser) : LocalSegmentSource::Segment{});
    }
    return manager.get();
}

FileReferenceManager* CorePlayer::fileReferenceManager()
{
    if (!m_fileReferences && !stopping())
        m_fileReferences = std::make_unique<FileReferenceManager>(*this);
    return m_fileReferences.get();
}

// Deletes the current factory; a null one is allowed. The permission
// service comes with the factory, so it lives on after a teardown drops
// the factory.
void CorePlayer::setComponentFactory(ComponentFactory* factory)
{
    // The cameras and microphones use the old factory's devices.
    clearCameras();
    clearMicrophones();
    delete m_componentFactory;
    m_componentFactory = factory;
    m_permissions = factory ? factory->createPermissionService() : nullptr;
    if (factory)
        startTelemetry();
}

PermissionService& CorePlayer::permissions()
{
    if (m_permissions)
        return *m_permissions;
    return PermissionManager::instance();
}

ExternalInterfaceGlobalData& CorePlayer::externalInterfaceData()
{
    if (!m_externalInterface)
        m_externalInterface = std::make_unique<ExternalInterfaceGlobalData>(*this);
    return *m_externalInterface;
}

// Made once through the factory; null while tearing down or aborting.
DragManager* CorePlayer::dragManager()
{
    if (!m_dragManager && !m_life.tearingDown && !m_life.aborting && m_componentFactory)
        m_dragManager = m_componentFactory->createDragManager(*this);
    return m_dragManager;
}

// Made once through the factory; null without one, or while tearing
// down or aborting.
MouseCursorManager* CorePlayer::mouseCursorManager()
{
    if (!m_mouseCursorManager && !m_life.tearingDown && !m_life.aborting && m_componentFactory)
        m_mouseCursorManager = m_componentFactory->createMouseCursorManager(*this);
    return m_mouseCursorManager;
}

// The game controllers: made once through the factory; null without one, or
// while tearing down or aborting. The frame ticks it once made.
GameInput* CorePlayer::gameInput()
{
    if (!m_gameInput && !m_life.tearingDown && !m_life.aborting && m_componentFactory)
        m_gameInput = m_componentFactory->createGameInput(*this);
    return m_gameInput;
}

// The root movie's version; 0 while tearing down or without a root movie.
int32_t CorePlayer::swfVersion() const
{
    if (m_life.tearingDown || !m_rootMovie)
        return 0;
    return m_rootMovie->swfVersion();
}

bool CorePlayer::isMainMovieFromMakerDomain() const
{
    const char* host = m_mainUrl && m_mainUrl->kind() == kUrlHttp ? m_mainUrl->host().text() : nullptr;
    const size_t length = host ? std::strlen(host) : 0;
    const size_t suffix = std::strlen(kMakerDomainSuffix);
    return length > suffix && equalsNoCase(host + length - suffix, kMakerDomainSuffix);
}

// The version that governs the code running now: the executing action's
// when it has one, else the root movie's.
int32_t CorePlayer::currentSwfVersion() const
{
    if (m_life.tearingDown)
        return 0;
    const int32_t action = m_executionScope ? m_executionScope->actionSwfVersion() : 0;
    return action > 0 ? action : swfVersion();
}

} // namespace coreplayer
