#include "player/core/player/PlayerEntryGuard.h"

#include <csetjmp>

#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/core/CallStackRestoreGuard.h"
#include "vm/gc/FixedMalloc.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"
#include "vm/gc/HeapEntryLock.h"
#include "vm/gc/SpinLock.h"

namespace coreplayer {

namespace {

// Steps inside the heap entry frame; kept out of the function that arms the
// jump buffer so that nothing it owns lives across the long jump.
void runInside(CorePlayer& player, PlayerEntryGuard::Body body, void* context, const void* scope,
               volatile bool& deferring)
{
    TVgc::FixedMalloc::beginDeferredFrees(scope, nullptr);
    deferring = true;
    {
        TVgc::GCThreadScope collector(player.gc());
        razuvez::CallStackRestoreGuard callbacks(player.vmCore());
        body(player, context);
    }
    deferring = false;
    TVgc::FixedMalloc::endDeferredFrees(scope);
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
    runInside(player, body, context, &frame, deferring);
    return true;
}

} // namespace coreplayer
