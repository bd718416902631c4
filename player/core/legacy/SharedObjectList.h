#pragma once

// The local shared objects of a player, as the player's session asks the
// local persistence for them; that subsystem implements it. The player
// borrows the list from the moment it is set until its teardown, when it
// releases it.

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
    // Every object closes and leaves the list, as the main player's reset does.
    virtual void destroyAll() = 0;
    // Between a collection's marking and its sweep: objects whose script
    // object or data died are closed while they can still be read.
    virtual void dropUnreachable() = 0;
    // The player is done with the list: a list the player was given to
    // keep deletes itself.
    virtual void release() {}
};

} // namespace coreplayer
