// Plays arbitrary bytes as a movie on a fresh player and display list: every
// tag goes through the dispatcher, definition handlers and control step,
// frames are placed, stepped and replayed after a goto back. Refusals are
// the player's aborting flag and load errors; anything that stops the
// process (or leaks, at the collector's teardown) is a finding.

#include <cstddef>
#include <cstdint>

#include "FuzzPlayerHost.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagDispatchHost.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"

namespace coreplayer {
namespace {

// Small enough that a declared length costs little to allocate.
constexpr int32_t kImageLimit = 1 << 20;
constexpr int kFramesStepped = 12;

void play(CorePlayer* player, TagDispatchHost& host, const uint8_t* data, size_t size)
{
    auto* movie = new (player->gc(), ScriptPlayer::kAllocFlags) ScriptPlayer(player);
    movie->setImageLimit(kImageLimit);
    movie->setTagHost(&host);
    movie->receiveBytes(data, static_cast<int32_t>(size), true);
    movie->setDisplayList(DisplayList::create(player));
    movie->setLevel(1);
    movie->seekToFrame(0, false);
    for (int i = 0; i < kFramesStepped && !player->life().aborting; ++i)
        movie->advanceFrame(1);
    if (!player->life().aborting)
        movie->gotoFrame(1);
    movie->release();
}

} // namespace
} // namespace coreplayer

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace coreplayer;
    startFuzzHeapOnce();
    TVgc::HeapEntryFrame entry;
    auto* gc = new TVgc::GC(TVgc::GCHeap::instance(), TVgc::CollectorSettings());
    {
        TVgc::GCThreadScope scope(gc);
        FuzzPlayerGlobals globals;
        CorePlayer* player = globals.createPlatformPlayer(gc);
        {
            FuzzTagHost host(player);
            play(player, host, data, size);
        }
        delete player;
    }
    delete gc;
    return 0;
}
