#include "player/core/player/CorePlayer.h"

#include "player/media/camera/CameraInstanceManager.h"
#include "player/media/microphone/MicrophoneInstanceManager.h"
#include "player/net/local/LocalConnectionManager.h"

#include <csetjmp>

#include "player/core/debugger/CorePlayerDebuggerLink.h"
#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/legacy/SharedObjectList.h"
#include "player/core/net/NetContext.h"
#include "player/core/gameinput/GameInput.h"
#include "player/core/player/NetworkDetector.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayerCollectorHooks.h"
#include "player/core/player/MouseCursorManager.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerAsyncTaskList.h"
#include "player/core/player/PlayerMovie.h"
#include "player/net/file/FileReferenceManager.h"
#include "player/net/policy/PolicyFileManager.h"
#include "player/core/sensors/DeviceServices.h"
#include "player/core/util/ScopedLock.h"
#include "player/net/UrlResolution.h"
#include "vm/gc/FixedAlloc.h"
#include "vm/gc/FixedMalloc.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"
#include "vm/gc/HeapEntryLock.h"
#include "vm/gc/SpinLock.h"
#include "vm/gc/SystemAlloc.h"
#include "player/core/telemetry/PlayerTelemetry.h"
#include "player/core/telemetry/SocketTransport.h"
#include "player/core/telemetry/Telemetry.h"

namespace coreplayer {

bool CorePlayer::isTeardownPending() const
{
    if (m_life.tornDown)
        return false;
    TVgc::GCHeap* heap = TVgc::GCHeap::instance();
    if (heap && heap->status() == TVgc::kMemoryAbort && !heap->currentFrame())
        return true;
    return m_life.teardownRequested;
}

// Destroys the player inside a heap entry frame of its own.
void CorePlayer::teardownAfterAbort()
{
    TVgc::initEntryLock();
    TVgc::entryLock().lock();
    TVgc::HeapEntryFrame frame;
    TVgc::entryLock().unlock();
    if (setjmp(frame.jmpbuf()) != 0)
        return;
    TVgc::FixedMalloc::beginDeferredFrees(&frame, nullptr);
    {
        TVgc::GCThreadScope collector(m_gc);
        m_life.tornDown = true;
        destroy();
    }
    TVgc::FixedMalloc::endDeferredFrees(&frame);
}

void CorePlayer::destroy()
{
    delete this;
}

// The platform's override ends with this base behaviour.
// Steps that reach subsystems not built yet name the subsystem that brings them.
void CorePlayer::teardown()
{
    // Marked first: a teardown reached from the destructor (the GPU
    // out-of-memory path) must not have unloadAllMovies make a fresh root
    // that nothing would release.
    m_life.tearingDown = true;
    // 1. Leave the process's player list.
    m_globals->unregisterPlayer(this);
    // 2. Drop the drag and cursor managers, the game controllers and the component factory; clear backgroundWork.
    delete m_dragManager;
    m_dragManager = nullptr;
    delete m_mouseCursorManager;
    m_mouseCursorManager = nullptr;
    delete m_gameInput;
    m_gameInput = nullptr;
    delete m_networkDetector;
    m_networkDetector = nullptr;
    // The cameras and microphones use the factory's devices: they stop and
    // go first.
    if (m_cameras || m_microphones) {
        TVgc::GCThreadScope collector(m_gc);
        clearCameras();
        clearMicrophones();
    }
    delete m_componentFactory;
    m_componentFactory = nullptr;
    m_backgroundWork = false;
    if (m_policyFiles)
        m_policyFiles->clear();
    // 3. releaseSystemDisplay: with the display surface.
    // 4. The extension listener leaves eventListeners: with the worker machinery.
    {
        // 5. The remaining steps hold the player's collector.
        TVgc::GCThreadScope collector(m_gc);
        // 6. The timers go; network detector, broadcast lists, shader jobs, security atoms and contexts: with their subsystems.
        m_intervals.removeAll();
        // The job threads end before the jobs they compute are let go.
        m_shaderService.shutdownJobs();
        // The sensor sources list the player's objects by plain pointers.
        DeviceServices::current().forgetPlayer(this);
        // No channel may outlive the player it reports to.
        stopSounds();
        // 7. Deferred actions; debugger session and agent: with the debugger.
        deleteDeferredActions();
        // 8. Game input, cameras (gone with the factory) and microphones:
        //    with their subsystems. The shared objects write what changed
        //    and close; the settings go.
        flushSharedObjectsProtected();
        if (SharedObjectList* sharedObjects = m_sharedObjects) {
            m_sharedObjects = nullptr;
            sharedObjects->destroyAll();
            sharedObjects->release();
        }
        // The library cache reads its limit from the settings, so it
        // goes with them rather than with the other caches.
        m_libraryCache.reset();
        m_settingsStore.reset();
        // 9. The VM core's shutdown notification: with the player's VM core.
        // 10. The player's telemetry, its session, then its transport.
        stopTelemetry();
        // 11. Cancel the player's asynchronous tasks and discard its messages; streaming connections come with their subsystem.
        m_globals->asyncTasks().stopPlayer(this);
        //     The network library's context goes with its waiting checks.
        m_netContext.reset();
        // 12. Flush the URL request queue: nothing queued opens, every listener goes.
        doUrlRequests(true);
        // 13. Serve what the player's finished tasks left.
        m_globals->asyncTasks().purge(this);
        // 14. Security contexts, policy files, edit-text table, text-field updates, property names: with their subsystems.
        // 15. Unload every movie, then give back the movies the player's
        //     own context held.
        unloadAllMovies();
        m_rootMovieScope.leave();
        // 16. Debugger tables and the display lists' script references: with them.
        // 17. Window, active display list, vmCore: with them.
        m_displaySettings.systemIdleMode = 0;
        // 18. Dead scripts; the server string and owned texts come with their subsystems.
        m_loading.baseUrlOverride.clear();
        freeDeadScripts();
        // 19. Canvas and asset caches, native function names; the
        //     cross-domain cache went with the settings.
        delete m_registries.nativeClassRowCache;
        m_registries.nativeClassRowCache = nullptr;
        // 20. Action lists, main display list, action stacks, global object: with the older engine.
        // 21. The player's collector root and its collector hooks.
        delete m_collectorHooks;
        m_collectorHooks = nullptr;
        // 22. Notification styles, net monitor: with them.
        m_input.supportedGestures.reset();
        // 23. The collector scope closes here.
    }
    // 24. A collector owned by the globals is deleted: with the worker players.
    // 25. The worker aggregate ended with the main player's VM core, which
    //     goes before the player (endPrimordialIsolate).
    // 26. No holds remain; the platform hears that the idle timer may run.
    m_holds.idleBlockCount = 0;
    {
        ScopedLock hold(m_holds.wakeLock);
        m_holds.keepAwakeCount = 0;
    }
    reportIdleTimer(0);
    m_frameTimer.transferInterval = 0;
}

void CorePlayer::unloadAllMovies()
{
    if (m_movies) {
        while (PlayerMovie* second = m_movies->nextMovie) {
            m_movies->nextMovie = second->nextMovie;
            second->nextMovie = nullptr;
            if (second->isLoaded())
                second->unload();
            second->release();
        }
        PlayerMovie* root = m_movies;
        const bool wasLoaded = root->isLoaded();
        root->unload();
        if (wasLoaded) {
            const bool live = !m_life.tearingDown && !m_life.aborting;
            if (live && m_movieHost) {
                root->release();
                m_movies = m_movieHost->newRootMovie();
                m_movieHost->attachRootMovie(m_movies);
            } else if (!live) {
                root->release();
                m_movies = nullptr;
            }
        }
    }
    while (PlayerMovie* movie = m_moviesToDelete) {
        m_moviesToDelete = movie->nextMovie;
        movie->nextMovie = nullptr;
        if (movie->isLoaded())
            movie->unload();
        movie->release();
    }
    m_cursorHidden = false;
}

// Movies waiting for deletion, linked through nextMovie; the player owns them.
void CorePlayer::addMovieToDelete(PlayerMovie* movie)
{
    movie->nextMovie = m_moviesToDelete;
    m_moviesToDelete = movie;
}

void CorePlayer::deleteQueuedMessages()
{
    while (NetworkASyncMessageImpl* message = m_messages->head) {
        m_messages->head = message->next;
        message->discard();
    }
    m_messages->tail = nullptr;
}

CorePlayer::~CorePlayer()
{
    // 1. Frames no longer count; the page heap stops telling this player of its status.
    m_life.doPlayDepth = 0;
    if (TVgc::GCHeap* heap = TVgc::GCHeap::instance())
        heap->removeOOMListener(this);
    // 2. A player the platform never tore down is torn down now.
    if (!m_life.tearingDown)
        teardown();
    // 3. to 6. Name tables and the remaining owned members.
    m_debuggerLink.reset();
    delete m_dragManager;
    delete m_mouseCursorManager;
    delete m_gameInput;
    delete m_networkDetector;
    delete m_componentFactory;
    if (m_policyFiles && m_seams.policyFileChecks == m_policyFiles.get())
        m_seams.policyFileChecks = nullptr;
    if (m_policyFiles && m_seams.policyResponseSink == m_policyFiles.get())
        m_seams.policyResponseSink = nullptr;
    m_fileReferences.reset();
    for (std::unique_ptr<LocalConnectionManager>& manager : m_localConnections)
        manager.reset();
    m_policyFiles.reset();
    m_fileManager.reset();
    m_fileManager2.reset();
    delete m_collectorHooks;
    delete m_registries.nativeClassRowCache;
    m_names.release();
    m_registries.rasterSlots.releaseAll();
    delete m_registries.edgeBlocks;
    // 7. Every queued message goes before messageLock, which the members'
    // destruction then destroys once.
    deleteQueuedMessages();
    // 8. Leave the platform globals.
    m_globals->unregisterPlayer(this);
    m_globals->release();
    // 9. Timelines still registered no longer reach the player.
    releaseRegisteredTimelines();
}

} // namespace coreplayer
