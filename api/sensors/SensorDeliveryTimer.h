#pragma once

// The player's repeating timer entry of a sensor object that has "update"
// listeners: each firing polls the object's source. While it runs it keeps
// its object reachable, so that an object only its listeners know goes on
// delivering until they are removed.

#include "player/core/player/IntervalTimer.h"
#include "vm/gc/GCRoot.h"

namespace coreplayer {
class SecurityContext;
}

namespace coreplayer::api {

class SensorObject;

class SensorDeliveryTimer final : public TVgc::GCRoot, public IntervalTimer {
public:
    using TVgc::GCRoot::operator new;
    using TVgc::GCRoot::operator delete;

    SensorDeliveryTimer(CorePlayer& player, SensorObject* object, PlayerMovie* owner, SecurityContext* ownerContext,
                        double intervalMs);
    ~SensorDeliveryTimer() override;

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;
    void fire() override;

    SensorObject* object() const { return m_object; }
    // Delivery stopped: the entry fires no more, lets the object go and
    // waits for the list to delete it.
    void detach();
    // The same from the object's finalizer, which must not count references.
    void objectFinalized();

private:
    SensorObject* m_object = nullptr;
    SecurityContext* m_ownerContext;
};

} // namespace coreplayer::api
