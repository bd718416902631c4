#pragma once

// A main player's VM core with the builtin and API libraries started once
// for the process and serving every input, as FuzzedBuiltinCore does for
// the builtin library alone: each input runs in a try frame of its own,
// which catches the body's refusals; anything else that stops the process
// is a finding.

#include <csetjmp>
#include <cstdlib>
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#include <sanitizer/lsan_interface.h>
#define VYR_FUZZ_API_LEAK_CHECK 1
#endif

#include "FuzzPlayerHost.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/core/TryFrame.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"

namespace coreplayer {

class FuzzedApiCore {
public:
    struct Started {
        TVgc::GC* gc = nullptr;
        FuzzPlayerGlobals* globals = nullptr;
        CorePlayer* player = nullptr;
        PlayerVmCore* core = nullptr;
        PlayerToplevel* toplevel = nullptr;
        // The toplevel lives as long as the process.
        TVgc::GCRoot* root = nullptr;
    };

    // A main player on a collector of its own, with its VM core, in debugger
    // mode when asked; for the process, never destroyed. The heap is
    // started and entered.
    static void makePlayerCore(Started& made, bool debuggerMode)
    {
        made.gc = new TVgc::GC(TVgc::GCHeap::instance(), TVgc::CollectorSettings());
        TVgc::GCThreadScope scope(made.gc);
        made.globals = new FuzzPlayerGlobals;
        made.player = made.globals->createPlatformPlayer(made.gc);
        made.core = new PlayerVmCore(made.player, debuggerMode);
        made.player->setVmCore(made.core);
    }

    // The body runs with the started core; what it raises is dropped.
    template <typename Body>
    static void run(Body body)
    {
        Started& started = startOnce();
        TVgc::HeapEntryFrame entry;
        TVgc::GCThreadScope scope(started.gc);
        razuvez::TryFrame frame;
        frame.enter(started.core);
        if (setjmp(frame.jmpbuf()) == 0)
            body(started);
        else
            frame.resumeInCatch();
        frame.leave();
        // What the input made goes now, so the leak check after it does not
        // count objects left for a later collection.
        started.gc->collect(false);
    }

private:
    static Started& startOnce()
    {
        static Started* started = [] {
#ifdef VYR_FUZZ_API_LEAK_CHECK
            __lsan_disable();
#endif
            startFuzzHeapOnce();
            auto* made = new Started;
            TVgc::HeapEntryFrame entry;
            makePlayerCore(*made, false);
            TVgc::GCThreadScope scope(made->gc);
            made->root = new TVgc::GCRoot(made->gc, &made->toplevel, sizeof made->toplevel);
            razuvez::TryFrame frame;
            frame.enter(made->core);
            if (setjmp(frame.jmpbuf()) != 0)
                std::abort();
            made->toplevel = made->core->initPlayerToplevel();
            frame.leave();
            // The player's older-engine state, which the first reported
            // uncaught error makes, lives with the player.
            made->player->legacy();
#ifdef VYR_FUZZ_API_LEAK_CHECK
            __lsan_enable();
#endif
            return made;
        }();
        return *started;
    }
};

} // namespace coreplayer
