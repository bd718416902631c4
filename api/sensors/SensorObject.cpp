/*
 * Connects script listeners to a device sensor. The first counted listener lists the object with
 * its source, and the first "update" listener also starts a delivery timer, whose firings call
 * poll(). A new sample then passes through deliverRebased(), which shifts its time stamp, to the
 * subclass's deliverSample(). Removing listeners undoes this in turn: the timer stops with the
 * last "update" listener, and the source is let go once both counts are zero.
 */
#include "api/sensors/SensorObject.h"

#include <algorithm>
#include <optional>

#include "api/events/EventRaising.h"
#include "api/library/ApiScriptSupport.h"
#include "api/sensors/SensorDeliveryTimer.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/IntervalMgr.h"
#include "player/core/sensors/DeviceServices.h"
#include "player/core/sensors/SensorEventSource.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

// The player's constant strings.
constexpr int32_t kStatusType = 109;
constexpr int32_t kUpdateType = 194;
constexpr int32_t kPermissionStatusType = 560;

} // namespace

SensorObject::SensorObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate, CorePlayer* player)
    : EventDispatcherObject(dispatchTable, delegate), m_player(player)
{
    captureCreationStack();
}

SensorObject::~SensorObject()
{
    // The timer holds a bare pointer to this object and would poll it at its next firing if it
    // were not told.
    if (SensorDeliveryTimer* timer = m_deliveryTimer) {
        m_deliveryTimer = nullptr;
        timer->objectFinalized();
    }
    if (SensorEventSource* source = m_source) {
        m_source = nullptr;
        source->removeSensorObject(this);
    }
}

// Application and local-trusted content may read the sensors.
void SensorObject::checkSandbox(razuvez::Toplevel* toplevel)
{
    requireDeviceSandbox(toplevel);
}

uint32_t SensorObject::saturatedMilliseconds(double interval)
{
    // Written as a negation so that NaN, which fails every comparison, also ends here.
    if (!(interval > 0))
        return 0;
    // Converting a double beyond the uint32_t range is undefined, so large values are caught
    // before the cast. Below the limit the fraction is cut off: 16.7 gives 16.
    if (interval >= 4294967296.0)
        return UINT32_MAX;
    return uint32_t(interval);
}

razuvez::String* SensorObject::constantString(int32_t index) const { return vmCore()->constantString(index); }

PlayerVmCore* SensorObject::vmCore() const { return PlayerToplevel::from(toplevel())->playerCore(); }

void SensorObject::listenerAdded(razuvez::String* type)
{
    // Types are compared by pointer, so only the player's own constant string matches.
    const bool isUpdate = type == constantString(kUpdateType);
    const bool isStatus = type == constantString(kStatusType);
    const bool firstUpdate = isUpdate && m_updateListenerCount == 0;
    SensorEventSource* source = m_source ? m_source : createPlatformSource();
    // Tested before the counts rise, so the first "status" or "update" listener still sees zeros
    // and lists the object.
    if (source && m_statusListenerCount == 0 && m_updateListenerCount == 0) {
        m_source = source;
        source->addSensorObject(this, type == constantString(kPermissionStatusType)
                                          ? SensorEventSource::Registration::kPermissionStatus
                                          : SensorEventSource::Registration::kCounted);
    }
    if (isStatus)
        ++m_statusListenerCount;
    if (isUpdate)
        ++m_updateListenerCount;
    if (firstUpdate)
        startDelivery();
}

void SensorObject::listenerRemoved(razuvez::String* type)
{
    // The counts go down even without a source: listeners were counted
    // without one, and the last "update" listener must stop the timer.
    const bool isUpdate = type == constantString(kUpdateType);
    // Taken before the count drops: a count of 1 here means this removal leaves none.
    const bool lastUpdate = isUpdate && m_updateListenerCount == 1;
    if (type == constantString(kStatusType) && m_statusListenerCount > 0)
        --m_statusListenerCount;
    if (isUpdate && m_updateListenerCount > 0)
        --m_updateListenerCount;
    if (lastUpdate)
        stopDelivery();
    SensorEventSource* source = m_source;
    if (source && m_statusListenerCount == 0 && m_updateListenerCount == 0) {
        // Cleared before the call, since the source may be deleted when its last object leaves.
        m_source = nullptr;
        source->removeSensorObject(this);
    }
}

void SensorObject::startDelivery()
{
    PlayerToplevel* toplevel = PlayerToplevel::from(this->toplevel());
    auto* timer = new SensorDeliveryTimer(*m_player, this, toplevel->currentMovie(), securityContext(),
                                          m_requestedInterval);
    // Must be stored before add(): forgetDeliveryTimer() compares against this field, and a later
    // store would keep a pointer to a deleted timer.
    m_deliveryTimer = timer;
    // A list out of ids deletes the timer at once, which forgets it here.
    m_player->intervals().add(timer);
}

void SensorObject::stopDelivery()
{
    SensorDeliveryTimer* timer = m_deliveryTimer;
    if (!timer)
        return;
    m_deliveryTimer = nullptr;
    timer->detach();
}

void SensorObject::forgetDeliveryTimer(const SensorDeliveryTimer* timer)
{
    // The comparison keeps a timer that is going away from wiping out the pointer to a newer one.
    if (m_deliveryTimer == timer)
        m_deliveryTimer = nullptr;
}

void SensorObject::poll()
{
    SensorEventSource* source = m_source;
    const SensorEventInfo* info = source ? source->sampleInfo() : nullptr;
    // With m_lastSampleTime starting at 0, a sample stamped 0 is not delivered. A sample skipped
    // while muted is not recorded, so it can still go out after unmuting.
    if (!info || !(info->timestamp() > m_lastSampleTime) || source->isMuted() || m_updateListenerCount == 0)
        return;
    // Recorded before dispatch, so a nested poll from a listener does not send the same sample
    // twice.
    m_lastSampleTime = info->timestamp();
    // A copy goes out: a listener may unlist the last object and so delete
    // the source with its record, which other objects read unchanged.
    deliverRebased(*info);
}

void SensorObject::deliverRebased(const SensorEventInfo& sample)
{
    SensorEventInfo rebased(sample.valueCount());
    rebased.copy(sample);
    if (m_firstSample) {
        m_firstSample = false;
        // If getTimer reads 5000 when a sample stamped 120000 arrives first, that event carries
        // 5000, and a sample stamped 120100 carries 5100.
        m_timeBase = double(uint32_t(m_player->getTimer()));
        m_sampleBase = sample.timestamp();
        rebased.setTimestamp(m_timeBase);
    } else {
        rebased.setTimestamp(m_timeBase + (sample.timestamp() - m_sampleBase));
    }
    // Stays in force until deliverSample() returns, so listeners run in this object's code
    // context; without a context no scope is entered.
    std::optional<CodeContextScope> creator;
    if (PlayerCodeContext* context = codeContext())
        creator.emplace(vmCore(), context);
    deliverSample(rebased);
}

bool SensorObject::muted()
{
    // Kept in a local only; storing it in m_source would make the object look listed.
    SensorEventSource* source = m_source ? m_source : createPlatformSource();
    return !source || source->isMuted();
}

void SensorObject::setRequestedUpdateInterval(double interval)
{
    // NaN passes this test and becomes 0, then the device minimum. With a minimum of 10, a request
    // for 5 gives 10 and one for 33.9 gives 33.
    if (interval < 0)
        toplevel()->throwArgumentErrorCString(kErrInvalidArgument, "interval");
    m_requestedInterval = std::max(double(saturatedMilliseconds(interval)), DeviceServices::current().minimumSensorInterval());
    // A timer takes its interval when constructed, so a change needs a new one. The old one is
    // detached first because startDelivery() overwrites the pointer.
    stopDelivery();
    if (m_updateListenerCount != 0)
        startDelivery();
    // Comes after the new value is stored, which requestedInterval() reports to callers.
    if (m_source)
        m_source->recomputeInterval();
}

void SensorObject::dispatchStatus(bool muted)
{
    const char* code = statusText(muted);
    EventRaising::dispatchStatusEvent(this, constantString(kStatusType), false, false,
                                      vmCore()->newStringFromUtf8CString(code), constantString(kStatusType));
}

} // namespace coreplayer::api
