#pragma once

// A VM core with the builtin library started, fresh for every input so that
// one input never changes how the next is read, and torn down after it (the
// leak check sees what the input left behind). The body's refusals are
// caught by a try frame; anything else that stops the process is a finding.

#include <csetjmp>

#include "vm/builtins/BuiltinLibrary.h"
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
        startHeapOnce();
        TVgc::HeapEntryFrame entry;
        auto* gc = new TVgc::GC(TVgc::GCHeap::instance(), TVgc::CollectorSettings());
        {
            TVgc::GCThreadScope scope(gc);
            auto* core = new TestPlayerVmCore(gc);
            runOn(core, body);
            delete core;
        }
        delete gc;
    }

private:
    static void startHeapOnce()
    {
        static const bool started = [] {
            TVgc::initEntryLock();
            TVgc::GCHeap::init(TVgc::HeapSettings{});
            return true;
        }();
        (void)started;
    }

    template <typename Body>
    static void runOn(VmCore* core, Body& body)
    {
        Toplevel* toplevel = nullptr;
        TVgc::GCRoot root(core->gc(), &toplevel, sizeof toplevel);
        TryFrame frame;
        frame.enter(core);
        if (setjmp(frame.jmpbuf()) == 0) {
            loadBuiltinAbc(core);
            toplevel = core->initBuiltinToplevel();
            body(toplevel);
        } else {
            frame.resumeInCatch();
        }
        frame.leave();
    }
};

} // namespace razuvez
