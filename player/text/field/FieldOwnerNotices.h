#pragma once

// What a field asks of its owner when it reports that it scrolled: whether
// script listens for "scroll", and, for an owner the older script engine
// drives, the queueing of that engine's scroll handler.

#include <cstdint>

namespace coreplayer {

class FieldOwnerNotices {
public:
    // The older engine's scroll handler among a movie's actions.
    static constexpr int32_t kOlderEngineScrollAction = 20;
    // Its change handler, run when an image's content re-laid the text out.
    static constexpr int32_t kOlderEngineChangeAction = 19;

    virtual ~FieldOwnerNotices() = default;

    virtual bool hasScrollListener() = 0;
    virtual bool drivenByOlderEngine() = 0;
    virtual bool onDisplayList() = 0;
    virtual void queueOlderEngineAction(int32_t kind) = 0;
};

} // namespace coreplayer
