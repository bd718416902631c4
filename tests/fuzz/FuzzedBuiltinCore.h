#pragma once

// A VM core with the builtin library started once for the process and
// serving every input, torn down at the exit: starting the library for each
// input would leave the fuzzer a few inputs a second. Each input runs in a try frame of its own,
// which catches the body's refusals; anything else that stops the process
// is a finding. Deep input meets the stack limit as on the player's core:
// an error the input's try frame catches, before the machine's stack ends.

#include <csetjmp>
#include <cstdlib>
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#include <sanitizer/lsan_interface.h>
#define VYR_FUZZ_LEAK_CHECK 1
#endif

#include "vm/builtins/BuiltinLibrary.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/TestPlayerVmCore.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"
#include "vm/gc/HeapEntryLock.h"
#include "vm/gc/HeapSettings.h"

namespace razuvez {

class FuzzedBuiltinCore {
public:
    // The body runs with the started toplevel; what it raises is dropped.
    template <typename Body>
    static void run(Body body)
    {
        Started& started = startOnce();
        TVgc::HeapEntryFrame entry;
        TVgc::GCThreadScope scope(started.gc);
        TryFrame frame;
        frame.enter(started.core);
        if (setjmp(frame.jmpbuf()) == 0)
            body(started.toplevel);
        else
            frame.resumeInCatch();
        frame.leave();
        // What the input made goes now, finalizers included: the fuzzer's
        // leak check after an input cannot follow the collector's pages, so
        // objects left for a later collection would read as the input's leaks.
        started.gc->collect(false);
    }

private:
    class Core : public TestPlayerVmCore {
    public:
        using TestPlayerVmCore::TestPlayerVmCore;
        void stackOverflow(Toplevel* toplevel) override
        {
            TestPlayerVmCore::stackOverflow(toplevel);
            raiseException(ExceptionRecord::create(this, internLatin1("stack overflow")->toAtom()));
        }
    };

    struct LeakCheckPause {
#ifdef VYR_FUZZ_LEAK_CHECK
        LeakCheckPause() { __lsan_disable(); }
        ~LeakCheckPause() { __lsan_enable(); }
#endif
    };

    struct Started {
        TVgc::GC* gc = nullptr;
        Core* core = nullptr;
        Toplevel* toplevel = nullptr;
        // The toplevel lives as long as the process.
        TVgc::GCRoot* root = nullptr;
    };

    static Started& startOnce()
    {
        static Started* started = [] {
            // The started core lives in the collector's pages, where the
            // leak check that the fuzzer runs after an input cannot follow
            // its pointers: what starting it allocates is not the input's.
            LeakCheckPause pause;
            TVgc::initEntryLock();
            TVgc::GCHeap::init(TVgc::HeapSettings{});
            auto* made = new Started;
            TVgc::HeapEntryFrame entry;
            made->gc = new TVgc::GC(TVgc::GCHeap::instance(), TVgc::CollectorSettings());
            TVgc::GCThreadScope scope(made->gc);
            made->core = new Core(made->gc);
            made->root = new TVgc::GCRoot(made->gc, &made->toplevel, sizeof made->toplevel);
            TryFrame frame;
            frame.enter(made->core);
            if (setjmp(frame.jmpbuf()) != 0)
                std::abort();
            loadBuiltinAbc(made->core);
            made->toplevel = made->core->initBuiltinToplevel();
            frame.leave();
            // Gone before the leak check at the process's exit, which cannot
            // see the pointers the collector's pages hold.
            std::atexit(&tearDown);
            return made;
        }();
        return *started;
    }

    static void tearDown()
    {
        Started& started = startOnce();
        TVgc::HeapEntryFrame entry;
        {
            TVgc::GCThreadScope scope(started.gc);
            delete started.root;
            delete started.core;
        }
        delete started.gc;
        delete &started;
    }
};

} // namespace razuvez
