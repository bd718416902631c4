#pragma once

// The landing place of a script exception on the native stack. The runtime
// has no language exceptions: raising long-jumps to the core's innermost try
// frame, which first puts back the chains that the abandoned frames had
// extended. The owner arms the jump buffer itself, in its own stack frame:
//
//     TryFrame frame;
//     frame.enter(core);
//     frame.setKind(TryFrame::kCatchesAll);
//     if (setjmp(frame.jmpbuf()) == 0) {
//         ... code that may raise ...
//     } else {
//         ExceptionRecord* record = core->currentException();
//         frame.resumeInCatch();
//         ... handle the record, or core->raiseException(record) ...
//     }
//     frame.leave();
//
// Frames nest strictly; leaving is harmless a second time and the destructor
// leaves a frame its owner did not.

#include <csetjmp>
#include <cstdint>

#include "vm/gc/ScratchStack.h"

namespace razuvez {

class AotFrameLink;
class CallStackEntry;
class ExceptionRecord;
class VmCore;

class TryFrame {
public:
    // How a frame answers whether a raised exception will be caught.
    enum Kind : int32_t {
        kCatchesAll = 0,
        kCatchesAllToo = 1,
        // The search ends: the exception counts as not caught.
        kNotCaught = 2,
        // The search goes on with the next outer frame.
        kTransparent = 3,
        // Caught when a script handler on the call stack matches.
        kScriptCode = 4,
    };

    TryFrame() = default;
    ~TryFrame() { leave(); }
    TryFrame(const TryFrame&) = delete;
    TryFrame& operator=(const TryFrame&) = delete;

    // Links the frame as the core's innermost and records what a catch puts
    // back; the kind becomes kScriptCode.
    void enter(VmCore* core);
    // Unlinks the frame, releases scratch memory taken inside it and cuts the
    // frame links back. Call-stack entries pop themselves.
    void leave();
    // Makes the record the core's current exception and jumps to the frame.
    [[noreturn]] void throwTo(ExceptionRecord* record);
    // The first step of a catch: unlinks the frame and puts back the call
    // stack, the frame links and the scratch memory of the moment of entry.
    void resumeInCatch();

    std::jmp_buf& jmpbuf() { return m_jmpbuf; }
    VmCore* core() const { return m_core; }
    TryFrame* next() const { return m_next; }
    int32_t kind() const { return m_kind; }
    void setKind(int32_t kind) { m_kind = kind; }

private:
    void restoreScratchAndLinks();

    std::jmp_buf m_jmpbuf;
    VmCore* m_core = nullptr;
    TryFrame* m_next = nullptr;
    AotFrameLink* m_savedFrameLink = nullptr;
    TVgc::ScratchMark m_savedStackMark;
    CallStackEntry* m_savedCallStackEntry = nullptr;
    int32_t m_kind = 0;
};

} // namespace razuvez
