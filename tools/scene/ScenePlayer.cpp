/*
 * Builds the heap, collector, globals and player in the order they depend on each other, and tears
 * them down in reverse.
 */
#include "tools/scene/ScenePlayer.h"

#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapEntryLock.h"
#include "vm/gc/HeapSettings.h"

namespace scene {

namespace {

constexpr int32_t kMovieVersion = 10;

} // namespace

coreplayer::CorePlayer* ScenePlayer::Globals::constructPlatformPlayer(TVgc::GC* gc)
{
    return new coreplayer::CorePlayer(this, gc, nullptr);
}

int32_t ScenePlayer::Movie::swfVersion() const
{
    return kMovieVersion;
}

ScenePlayer::ScenePlayer()
{
    TVgc::initEntryLock();
    // An existing heap is shared; only one created here is marked as owned, so the destructor
    // leaves a shared heap running.
    if (!TVgc::GCHeap::instance()) {
        TVgc::GCHeap::init(TVgc::HeapSettings{});
        m_ownsHeap = true;
    }
    m_frame.emplace();
    m_gc = new TVgc::GC(TVgc::GCHeap::instance(), TVgc::CollectorSettings());
    m_scope.emplace(m_gc);
    m_globals = std::make_unique<Globals>();
    m_player = m_globals->createPlatformPlayer(m_gc);
    m_player->setRootMovie(&m_movie);
}

ScenePlayer::~ScenePlayer()
{
    // The player goes first, while the globals and collector it was created with still exist.
    delete m_player;
    m_globals.reset();
    m_scope.reset();
    delete m_gc;
    m_frame.reset();
    if (m_ownsHeap)
        TVgc::GCHeap::destroy();
}

} // namespace scene
