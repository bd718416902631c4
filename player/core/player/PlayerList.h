#pragma once

// The process's players, in the order they came. Players on worker threads
// come and go while others walk the list: a player removed during a walk
// leaves a hole, so the walk's positions stay valid, and the holes close
// after the last walk. The list grows by four slots at a time. One
// process-wide lock guards every list.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/core/util/ScopedLock.h"
#include "vm/gc/TMutex.h"

namespace coreplayer {

class CorePlayer;

class PlayerList {
public:
    static constexpr int32_t kGrowth = 4;

    // Outside a walk into the first hole, during one after the last slot
    // in use.
    void add(CorePlayer* player);
    void remove(const CorePlayer* player);
    bool contains(const CorePlayer* player);

    // Visits the live players in order until visit answers false. Players
    // may be added and removed meanwhile, also by the visit itself.
    template <typename Visit>
    void forEach(Visit visit)
    {
        ScopedLock hold(lock());
        ++m_walks;
        for (size_t i = 0; i < m_used; ++i) {
            CorePlayer* player = m_slots[i];
            if (player && !visit(player))
                break;
        }
        endWalk();
    }

    int32_t count();
    int32_t capacity();
    // The slot's player, null for a hole or past the slots in use.
    CorePlayer* slot(int32_t index);

private:
    static TVgc::TMutex& lock();
    void endWalk();
    void compact();

    std::vector<CorePlayer*> m_slots;
    // Slots in use, holes included.
    size_t m_used = 0;
    int32_t m_live = 0;
    int32_t m_walks = 0;
    bool m_holes = false;
    // No hole lies before it.
    size_t m_firstHole = 0;
};

} // namespace coreplayer
