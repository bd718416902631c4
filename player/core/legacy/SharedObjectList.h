#pragma once

// The local shared objects of a player, as the player's session asks the
// local persistence for them; that subsystem implements it.

#include <cstdint>

namespace coreplayer {

class SharedObjectList {
public:
    enum FlushMode : int32_t {
        // Every local shared object, as at the end of the application.
        kFlushAll = 1,
        // What the frame's pass writes.
        kFlushFrame = 2,
    };

    virtual ~SharedObjectList() = default;
    // May run script (a shared object's status handlers).
    virtual void flush(FlushMode mode) = 0;
};

} // namespace coreplayer
