// Plays arbitrary bytes as a movie on a fresh player and display list: every
// tag goes through the dispatcher, definition handlers and control step,
// frames are placed, stepped and replayed after a goto back, and a
// streaming sound the movie starts is pumped by mixing a buffer after each
// step (an output without a device). Refusals are
// the player's aborting flag and load errors; anything that stops the
// process (or leaks, at the collector's teardown) is a finding.

#include <cstddef>
#include <cstdint>

#include "FuzzPlayerHost.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/media/sound/SoundMix.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagDispatchHost.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"
#include "tests/player/media/sound/SoundOutputDouble.h"

namespace coreplayer {
namespace {

// Small enough that a declared length costs little to allocate.
constexpr int32_t kImageLimit = 1 << 20;
constexpr int kFramesStepped = 12;
constexpr int32_t kMixFrames = 1024;

// A buffer of the process's mixer: a playing stream's channel pumps its blocks.
void mixOnce()
{
    static int16_t output[2 * kMixFrames];
    if (SoundMix* mixer = SoundMix::processMixer())
        mixer->mixBuffer(0, output);
}

void play(CorePlayer* player, TagDispatchHost& host, const uint8_t* data, size_t size)
{
    auto* movie = new (player->gc(), ScriptPlayer::kAllocFlags) ScriptPlayer(player);
    movie->setImageLimit(kImageLimit);
    movie->setTagHost(&host);
    movie->receiveBytes(data, static_cast<int32_t>(size), true);
    movie->setDisplayList(DisplayList::create(player));
    movie->setLevel(1);
    movie->seekToFrame(0, false);
    mixOnce();
    for (int i = 0; i < kFramesStepped && !player->life().aborting; ++i) {
        movie->advanceFrame(1);
        mixOnce();
    }
    if (!player->life().aborting)
        movie->gotoFrame(1);
    mixOnce();
    movie->release();
    if (SoundMix* mixer = SoundMix::processMixer())
        mixer->stopAll();
}

} // namespace
} // namespace coreplayer

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace coreplayer;
    startFuzzHeapOnce();
    static const bool outputInstalled = [] {
        SoundMix::installOutputFactory(soundtest::SoundOutputDouble::make);
        return true;
    }();
    (void)outputInstalled;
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
