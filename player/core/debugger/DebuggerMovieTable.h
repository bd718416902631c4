#pragma once

// The movies a debugger session knows: those registered with their debug
// information, and the movie list whose positions are the movie indexes
// the debugger names them by. A movie that leaves the list leaves an empty
// entry, so the indexes of the others stay.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "player/core/debugger/DebuggerMovie.h"

namespace coreplayer {

class PlayerDebugger;

class DebuggerMovieTable {
public:
    explicit DebuggerMovieTable(PlayerDebugger& session) : m_session(session) {}

    // Registers the movie and reads its SWD (none: registered without
    // debug information); false for an SWD that is not one the reader
    // takes. An attached debugger hears of its scripts and breakpoints.
    bool readSwd(uint64_t handle, const uint8_t* data, size_t length);
    // The movie is destroyed: an attached debugger hears its files and
    // breakpoints go; it is no longer registered.
    void movieDropped(uint64_t handle);
    void movieRemovedFromList(uint64_t handle);
    // Puts the movie on the list when it is not there; its index.
    int32_t list(uint64_t handle);

    const DebuggerMovie* registered(uint64_t handle) const;
    // The movie's position in the list; -1 when it is not there.
    int32_t indexOf(uint64_t handle) const;
    size_t listSize() const { return m_list.size(); }

    void sendScripts(const DebuggerMovie& movie);
    void sendBreakpoints(const DebuggerMovie& movie);

private:
    DebuggerMovie* find(uint64_t handle);

    PlayerDebugger& m_session;
    std::vector<std::unique_ptr<DebuggerMovie>> m_registered;
    // Handles, 0 for an entry whose movie left.
    std::vector<uint64_t> m_list;
};

} // namespace coreplayer
