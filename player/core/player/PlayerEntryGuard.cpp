#include "player/core/player/PlayerEntryGuard.h"

#include <csetjmp>

#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerCallbackScope.h"
#include "vm/gc/FixedMalloc.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"
#include "vm/gc/HeapEntryLock.h"
#include "vm/gc/SpinLock.h"

namespace coreplayer {

namespace {

struct HeapWork {
    void (*body)(void* context);
    void* context;
};

// Steps inside the heap entry frame; kept out of the function that arms the
// jump buffer so that nothing it owns lives across the long jump.
void runDeferringFrees(const HeapWork& work, const void* scope, volatile bool& deferring)
{
    TVgc::FixedMalloc::beginDeferredFrees(scope, nullptr);
    deferring = true;
    work.body(work.context);
    deferring = false;
    TVgc::FixedMalloc::endDeferredFrees(scope);
}

struct PlayerWork {
    CorePlayer& player;
    PlayerEntryGuard::Body body;
    void* context;
};

void runWithPlayer(void* context)
{
    PlayerWork& work = *static_cast<PlayerWork*>(context);
    TVgc::GCThreadScope collector(work.player.gc());
    PlayerCallbackScope callbacks(work.player.vmCore());
    work.body(work.player, work.context);
}

} // namespace

bool PlayerEntryGuard::run(CorePlayer& player, Body body, void* context)
{
    if (player.isTeardownPending()) {
        player.teardownAfterAbort();
        return false;
    }
    return runEntered(player, body, context);
}

bool PlayerEntryGuard::runEntered(CorePlayer& player, Body body, void* context)
{
    PlayerWork work{player, body, context};
    return runInHeap(&runWithPlayer, &work);
}

bool PlayerEntryGuard::runInHeap(void (*body)(void* context), void* context)
{
    TVgc::initEntryLock();
    TVgc::entryLock().lock();
    if (TVgc::GCHeap::entryRefused()) {
        TVgc::entryLock().unlock();
        return false;
    }
    TVgc::HeapEntryFrame frame;
    TVgc::entryLock().unlock();
    volatile bool deferring = false;
    if (setjmp(frame.jmpbuf()) != 0) {
        // The abort skipped the scope's close; the frees it held are done now.
        if (deferring)
            TVgc::FixedMalloc::endDeferredFrees(&frame);
        return false;
    }
    runDeferringFrees(HeapWork{body, context}, &frame, deferring);
    return true;
}

} // namespace coreplayer
