#include "player/core/player/CorePlayer.h"

#include "player/core/legacy/SharedObjectList.h"
#include "player/core/net/NetContext.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/ObjectAccess.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/core/player/RootMovieInfo.h"
#include "player/core/util/PlatformTimer.h"
#include "player/core/vm/PlayerIsolate.h"
#include "player/net/UrlResolution.h"
#include "player/net/policy/PolicyFileManager.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

constexpr int32_t kNativeTableBuckets = 127;
constexpr uint16_t kMainCallDepth = 256;
constexpr uint16_t kWorkerCallDepth = 175;

} // namespace

CorePlayer::CorePlayer(PlatformGlobals* globals, TVgc::GC* gc, CorePlayer* rootPlayer)
    : GCRoot(gc), m_globals(globals), m_gc(gc), m_rootPlayer(rootPlayer ? rootPlayer : this),
      m_displayLists(gc), m_actionContexts(gc)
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
    m_registries.nativeFunctionNames = new HashTable(kNativeTableBuckets);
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

void CorePlayer::beforeSweep()
{
    m_names.sweep();
    if (m_sharedObjects)
        m_sharedObjects->dropUnreachable();
    forgetCollectedDisplayObjects();
}

void CorePlayer::setAborting(bool on)
{
    m_life.aborting = on;
    if (on && m_vmCore)
        finishIsolateOfAbortingPlayer(m_vmCore);
}

void CorePlayer::installPolicyFiles()
{
    if (!m_policyFiles)
        m_policyFiles = std::make_unique<PolicyFileManager>(*this);
    m_seams.policyFileChecks = m_policyFiles.get();
    m_seams.policyResponseSink = m_policyFiles.get();
}

void CorePlayer::setComponentFactory(ComponentFactory* factory)
{
    delete m_componentFactory;
    m_componentFactory = factory;
}

DragManager* CorePlayer::dragManager()
{
    if (!m_dragManager && !m_life.tearingDown && !m_life.aborting && m_componentFactory)
        m_dragManager = m_componentFactory->createDragManager(*this);
    return m_dragManager;
}

MouseCursorManager* CorePlayer::mouseCursorManager()
{
    if (!m_mouseCursorManager && !m_life.tearingDown && !m_life.aborting && m_componentFactory)
        m_mouseCursorManager = m_componentFactory->createMouseCursorManager(*this);
    return m_mouseCursorManager;
}

GameInput* CorePlayer::gameInput()
{
    if (!m_gameInput && !m_life.tearingDown && !m_life.aborting && m_componentFactory)
        m_gameInput = m_componentFactory->createGameInput(*this);
    return m_gameInput;
}

int32_t CorePlayer::swfVersion() const
{
    if (m_life.tearingDown || !m_rootMovie)
        return 0;
    return m_rootMovie->swfVersion();
}

int32_t CorePlayer::currentSwfVersion() const
{
    if (m_life.tearingDown)
        return 0;
    const int32_t action = m_executionScope ? m_executionScope->actionSwfVersion() : 0;
    return action > 0 ? action : swfVersion();
}

} // namespace coreplayer
