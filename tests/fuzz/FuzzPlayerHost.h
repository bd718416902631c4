#pragma once

// A bare player for the fuzzers that feed it movies: no script runs, so the
// tag host drops code blocks and accepts every symbol class.

#include <cstdint>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/swf/TagDispatchHost.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapEntryLock.h"
#include "vm/gc/HeapSettings.h"

namespace coreplayer {

class FuzzPlayerGlobals : public PlatformGlobals {
public:
    CorePlayer* constructPlatformPlayer(TVgc::GC* gc) override { return new CorePlayer(this, gc, nullptr); }
};

class FuzzTagHost : public TagDispatchHost {
public:
    using TagDispatchHost::TagDispatchHost;
    void handleAbcBlock(const uint8_t*, int32_t, ScriptPlayer*, bool) override {}
    bool bindSymbolClass(ScriptPlayer*, uint16_t, const char*) override { return true; }
    void runPendingScripts() override {}
};

// The collector's heap, started by the first input of the process.
inline void startFuzzHeapOnce()
{
    static const bool started = [] {
        TVgc::initEntryLock();
        TVgc::GCHeap::init(TVgc::HeapSettings{});
        return true;
    }();
    (void)started;
}

} // namespace coreplayer
