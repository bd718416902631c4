#pragma once

// The location's source of the shell, the location service's delegate. Its
// first start asks the user for the authorization the bundle's usage keys
// name; every change of the authorization mutes or unmutes it with status
// events to the listed objects and answers the objects that asked. Fixes
// and headings are written into the record inside the entry guard of the
// first listed object's player. The source lives as long as the services.

#include <cstdint>

#include "host/location/LocationProvider.h"
#include "player/core/sensors/GeolocationEventSource.h"

namespace vyr {

class CTGeolocationEventSource final : public coreplayer::GeolocationEventSource, public host::LocationDelegate {
public:
    CTGeolocationEventSource(coreplayer::DeviceServices& services, host::LocationProvider& provider);
    ~CTGeolocationEventSource() override;

    bool isMuted() override { return isMutedByPlatform(); }
    // While objects are listed, the state their status events told.
    bool isMutedByPlatform() override;
    // Takes the location service on first use, then starts its updates.
    void start() override;
    void stop() override;
    void requestPermission() override { start(); }

    void didChangeAuthorization(int32_t status) override;
    void didUpdateLocation(const host::LocationFix& fix) override;
    void didUpdateHeading(double seconds, double trueHeading) override;
    void didFail(int32_t code) override;

    int32_t currentAuthorization() const { return m_currentAuthorization; }

private:
    static bool isAuthorized(int32_t status) { return status == 3 || status == 4; }
    bool mutedByAuthorization() const;
    void takeLocationService();
    void startUpdating();
    // Tells every listed object when forced or the state changed.
    void setMuted(bool muted, bool force);
    void deliverPermissionResult(bool granted);

    host::LocationProvider& m_provider;
    bool m_tookService = false;
    int32_t m_currentAuthorization = 0;
    bool m_cachedMuted = false;
};

} // namespace vyr
