#pragma once

// The nest of guards around every call from the platform into a player: the
// page heap entered with a jump buffer for out-of-memory aborts, deferred
// frees, the player's collector taken by the calling thread. The guards are
// opened around a body because the jump buffer must live in a frame that
// outlasts it.

namespace coreplayer {

class CorePlayer;

class PlayerEntryGuard {
public:
    using Body = void (*)(CorePlayer& player, void* context);

    // False when the body did not run to its end: a pending teardown
    // destroyed the player, the heap refused entry, or an abort unwound it.
    static bool run(CorePlayer& player, Body body, void* context);
    // The guards without the teardown check, for callers that made it.
    static bool runEntered(CorePlayer& player, Body body, void* context);
    // Only the page heap's entry and deferred frees, for work of no player
    // (a log line written from any thread). False when the heap refused
    // the thread or an abort unwound the body.
    static bool runInHeap(void (*body)(void* context), void* context);

    template <typename F>
    static bool run(CorePlayer& player, F& body)
    {
        return run(player, &callBody<F>, &body);
    }
    template <typename F>
    static bool runEntered(CorePlayer& player, F& body)
    {
        return runEntered(player, &callBody<F>, &body);
    }

private:
    template <typename F>
    static void callBody(CorePlayer&, void* context)
    {
        (*static_cast<F*>(context))();
    }
};

} // namespace coreplayer
