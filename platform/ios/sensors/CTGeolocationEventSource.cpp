/*
 * Links the location service to the listed sensor objects. start takes the service once, asking
 * for authorization if that is still undetermined, and then starts the updates. The service
 * answers through the delegate methods: authorization changes go to setMuted and then to
 * deliverPermissionResult, while fixes and headings go into the shared record. m_cachedMuted holds
 * the state last told to the objects, and m_currentAuthorization the last status, against which
 * the next one is compared.
 */
#include "platform/ios/sensors/CTGeolocationEventSource.h"

#include <algorithm>

#include "host/bundle/Bundle.h"
#include "player/core/sensors/SensorEventInfo.h"
#include "player/core/sensors/SensorSubscriber.h"

namespace vyr {

using coreplayer::SensorEventInfo;

CTGeolocationEventSource::CTGeolocationEventSource(coreplayer::DeviceServices& services,
                                                   host::LocationProvider& provider)
    : GeolocationEventSource(services), m_provider(provider)
{
    m_cachedMuted = mutedByAuthorization();
}

CTGeolocationEventSource::~CTGeolocationEventSource()
{
    // A source that never took the service did not set the delegate, and must not clear one that
    // is not its own.
    if (!m_tookService)
        return;
    stop();
    // No message of the service reaches the source from now on.
    m_provider.setDelegate(nullptr);
}

bool CTGeolocationEventSource::mutedByAuthorization() const
{
    return !m_provider.servicesEnabled() || !isAuthorized(m_provider.authorizationStatus());
}

bool CTGeolocationEventSource::isMutedByPlatform()
{
    // Read afresh only while nothing is listed. With objects listed, the cached state changes only
    // through setMuted, so that they are told of each change.
    if (objects().count() == 0)
        m_cachedMuted = mutedByAuthorization();
    return m_cachedMuted;
}

void CTGeolocationEventSource::start()
{
    takeLocationService();
    startUpdating();
}

void CTGeolocationEventSource::takeLocationService()
{
    if (m_tookService)
        return;
    // Set before anything else, so that a later start goes straight to the updates and the user is
    // not asked twice.
    m_tookService = true;
    // The delegate is in place before any request, so that the user's answer reaches
    // didChangeAuthorization.
    m_provider.setDelegate(this);
    m_currentAuthorization = m_provider.authorizationStatus();
    if (m_currentAuthorization != host::LocationProvider::kNotDetermined)
        return;
    const host::Bundle* bundle = host::Bundle::current();
    if (!bundle)
        return;
    // When the bundle has both keys the "always" request wins; with neither, no request is made.
    if (bundle->infoValue("NSLocationAlwaysUsageDescription"))
        m_provider.requestAlwaysAuthorization();
    else if (bundle->infoValue("NSLocationWhenInUseUsageDescription"))
        m_provider.requestWhenInUseAuthorization();
}

void CTGeolocationEventSource::startUpdating()
{
    const host::Bundle* bundle = host::Bundle::current();
    if (bundle) {
        // Background updates are allowed only when the bundle lists the "location" mode.
        const std::vector<std::string> modes = bundle->settingsList("UIBackgroundModes");
        if (std::find(modes.begin(), modes.end(), "location") != modes.end())
            m_provider.setAllowsBackgroundUpdates(true);
    }
    m_provider.startUpdatingLocation();
    if (m_provider.headingAvailable())
        m_provider.startUpdatingHeading();
}

void CTGeolocationEventSource::stop()
{
    // start sets the flag, so a stop without an earlier start leaves the provider alone.
    if (!m_tookService)
        return;
    m_provider.stopUpdatingLocation();
    m_provider.stopUpdatingHeading();
}

void CTGeolocationEventSource::setMuted(bool muted, bool force)
{
    if (objects().count() == 0)
        return;
    auto tell = [this, muted, force] {
        if (!force && muted == m_cachedMuted)
            return;
        // Stored before the events go out, so that a listener asking isMuted gets the new state.
        m_cachedMuted = muted;
        // A listener may unlist objects: the list is read afresh each step.
        for (uint32_t i = 0; i < objects().count(); ++i)
            objects().at(i)->dispatchStatus(muted);
    };
    runInFirstPlayer(tell);
}

void CTGeolocationEventSource::deliverPermissionResult(bool granted)
{
    // The service is already taken by the time an answer comes, so this start only begins the
    // updates again.
    if (granted)
        start();
    if (objects().count() == 0)
        return;
    auto answer = [this, granted] {
        const uint32_t count = objects().count();
        // Bounded twice: objects added by a listener are not visited, and if listeners shrink the
        // list from 3 to 1 the loop ends before reading past it.
        for (uint32_t i = 0; i < count && i < objects().count(); ++i) {
            coreplayer::SensorSubscriber* object = objects().at(i);
            if (object->permissionRequested())
                object->deliverPermissionResult(granted);
        }
    };
    runInFirstPlayer(answer);
}

void CTGeolocationEventSource::didChangeAuthorization(int32_t status)
{
    const int32_t previous = m_currentAuthorization;
    m_currentAuthorization = status;
    // The first answer is forced. Going from 0 to 2 leaves the source muted as before, and without
    // force the objects would hear nothing; 0 to 3 unmutes it.
    setMuted(!isAuthorized(status), previous == 0 && status != 0);
    // A repeated status is not a new answer, so the objects that asked are not answered twice.
    if (status != previous)
        deliverPermissionResult(isAuthorized(status));
}

void CTGeolocationEventSource::didUpdateLocation(const host::LocationFix& fix)
{
    if (objects().count() == 0)
        return;
    auto write = [this, &fix] {
        SensorEventInfo* record = sampleInfo();
        record->setTimestamp(fix.seconds * 1000);
        // The order must match the record's fields, which are written consecutively from
        // kGeoLatitude.
        const double values[] = {fix.latitude,         fix.longitude,        fix.altitude,
                                 fix.horizontalAccuracy, fix.verticalAccuracy, fix.speed};
        for (int32_t i = 0; i < 6; ++i)
            record->setValue(SensorEventInfo::kGeoLatitude + i, values[i]);
    };
    // A fix that was written lifts a mute set by didFail. Unforced, it sends no event when the
    // source is already unmuted.
    if (runInFirstPlayer(write))
        setMuted(false, false);
}

void CTGeolocationEventSource::didUpdateHeading(double seconds, double trueHeading)
{
    if (objects().count() == 0)
        return;
    auto write = [this, seconds, trueHeading] {
        // Only the timestamp and heading are written; the position of the last fix stays in the
        // record.
        sampleInfo()->setTimestamp(seconds * 1000);
        sampleInfo()->setValue(SensorEventInfo::kGeoHeading, trueHeading);
    };
    runInFirstPlayer(write);
}

void CTGeolocationEventSource::didFail(int32_t code)
{
    if (objects().count() == 0)
        return;
    // Only code 1 mutes and tells the objects; every code clears the record, so no old position
    // remains readable.
    if (code == 1)
        setMuted(true, false);
    auto clear = [this] { sampleInfo()->reset(); };
    runInFirstPlayer(clear);
}

} // namespace vyr
