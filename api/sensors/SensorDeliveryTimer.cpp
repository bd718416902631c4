/*
 * Links a sensor object to the player's interval list, with a counted and traced reference that
 * ends in detach(), objectFinalized() or the destructor, whichever comes first.
 */
#include "api/sensors/SensorDeliveryTimer.h"

#include "api/sensors/SensorObject.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

SensorDeliveryTimer::SensorDeliveryTimer(CorePlayer& player, SensorObject* object, PlayerMovie* owner,
                                         SecurityContext* ownerContext, double intervalMs)
    : GCRoot(TVgc::GC::collectorOf(object), Tracing::Exact),
      IntervalTimer(player, intervalMs, true, owner),
      m_ownerContext(ownerContext)
{
    // Counted as well as traced: the zero-count reap frees what only a root holds.
    TVgc::GC::writeBarrierRCAtSlot(&m_object, object);
}

SensorDeliveryTimer::~SensorDeliveryTimer()
{
    if (!m_object)
        return;
    // Reached only if the entry is deleted while still attached; the object must drop its pointer
    // before the reference to it is released.
    m_object->forgetDeliveryTimer(this);
    TVgc::GC::clearRCSlot(&m_object);
}

bool SensorDeliveryTimer::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_ownerContext);
    gc->markReference(m_object);
    return false;
}

void SensorDeliveryTimer::fire()
{
    // A listener run by poll() may stop delivery, which nulls m_object during the call.
    if (SensorObject* object = m_object)
        object->poll();
}

void SensorDeliveryTimer::detach()
{
    if (m_object)
        TVgc::GC::clearRCSlot(&m_object);
    setDone();
}

void SensorDeliveryTimer::objectFinalized()
{
    // A plain store, because the object is already being destroyed.
    m_object = nullptr;
    setDone();
}

} // namespace coreplayer::api
