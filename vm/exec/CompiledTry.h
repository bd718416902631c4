#pragma once

// The protected region of a compiled method with exception handlers. The
// jump buffer must be armed in the method's own frame, so the method calls
// _setjmp itself:
//
//     static const AotHandlerRecord kHandlers[] = {{10, 20, 0, 0, 0}};
//     CompiledTry guard(frame, kHandlers, handlerTypes);
//     if (_setjmp(guard.jmpbuf()) == 0) {
//         guard.at(12);
//         ... code that may raise ...
//         guard.leave();
//     } else {
//         const int32_t handler = guard.matchHandler();  // no return without a match
//         VmObject* scope = guard.catchScope(handler);
//         ... handler code, itself protected by the same frame ...
//         guard.leave();
//     }
//
// The position is a member, so it lives in memory across the long jump;
// locals the handlers read after a jump must be volatile or live in memory.
// A finally block is a handler of any type that ends with rethrow(), which
// raises the record it caught, not a new one of the same value.
//
// While a debugger keeps call-stack entries, the open region is its frame's
// code-position slot: asked whether a raised record will be caught, the
// frame answers by its handlers at the current position.

#include <csetjmp>
#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/core/CallStackEntry.h"
#include "vm/core/TryFrame.h"
#include "vm/exec/AotHelpers.h"

namespace razuvez {

class CompiledFrame;
class VmObject;

class CallStackEntry;

class CompiledTry final : public CompiledHandlerRegion {
public:
    template <int32_t N>
    CompiledTry(CompiledFrame& frame, const AotHandlerRecord (&handlers)[N], Traits* const (&types)[N])
        : CompiledTry(frame, handlers, types, N)
    {
    }
    CompiledTry(CompiledFrame& frame, const AotHandlerRecord* handlers, Traits* const* types, int32_t count);
    CompiledTry(const CompiledTry&) = delete;
    CompiledTry& operator=(const CompiledTry&) = delete;

    std::jmp_buf& jmpbuf() { return m_tryFrame.jmpbuf(); }
    // The position of the instruction about to run.
    void at(int32_t position) { m_position = position; }
    int32_t position() const { return m_position; }

    // After the jump: the first handler that takes the exception at the
    // current position. The position becomes -1, outside every range: the
    // handler code sets the positions of its own instructions. Without a
    // match the exception goes on to the next outer frame.
    int32_t matchHandler();
    Atom caught() const { return m_caught; }
    // The scope object of the handler, the caught value in its variable
    // (the handler's own plain Object when it names no variable).
    VmObject* catchScope(int32_t handler);
    // Raises the caught record again, as a finally block ends: its flags
    // and stack trace travel on with it.
    [[noreturn]] void rethrow();
    // Leaving the region normally.
    void leave();

    bool catches(const ExceptionRecord* record) const override;

private:
    // Makes this region the frame's slot again (after a jump from an inner
    // region of the same frame, which left its own there).
    void claimSlot();

    CompiledFrame& m_frame;
    const AotHandlerRecord* const m_handlers;
    Traits* const* const m_types;
    const int32_t m_count;
    int32_t m_position = -1;
    Atom m_caught = undefinedAtom;
    ExceptionRecord* m_record = nullptr;
    TryFrame m_tryFrame;
    // The frame's call-stack entry (none without a debugger) and what its
    // slot held before the region opened.
    CallStackEntry* m_entry = nullptr;
    void* m_outerSlot = nullptr;
};

} // namespace razuvez
