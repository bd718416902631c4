#pragma once

#include "vm/gc/GCEventListener.h"

namespace TVgc {

// Runs its owner's dropUnmarked before every sweep of the collector, while
// the mark bits still tell which entries the mark reached. An owner such as a
// weak table embeds one so that it keeps nothing alive by itself.
template <class Owner>
class PresweepListener : public GCEventListener {
public:
    PresweepListener(GC* gc, Owner* owner) : GCEventListener(gc), m_owner(owner) {}
    void presweep() override { m_owner->dropUnmarked(); }

private:
    Owner* m_owner;
};

} // namespace TVgc
