#pragma once

// The device's location service. Its authorization starts undetermined (0)
// and, once the application asked for "always" or "when in use", the user's
// decision moves it to restricted (1), denied (2), always (3) or when in use
// (4); each change is told to the delegate. Updates reach the delegate only
// while started. No real location service backs it: the fixes and the
// user's decisions are handed to it, by the shell's scripted input or a test.
// Everything runs on the main thread.

#include <cstdint>

#include "host/location/LocationDelegate.h"

namespace host {

class LocationProvider {
public:
    enum Authorization : int32_t {
        kNotDetermined = 0,
        kRestricted = 1,
        kDenied = 2,
        kAuthorizedAlways = 3,
        kAuthorizedWhenInUse = 4
    };
    enum class Request { kNone, kAlways, kWhenInUse };

    int32_t authorizationStatus() const { return m_authorization; }
    bool servicesEnabled() const { return m_servicesEnabled; }
    bool headingAvailable() const { return m_headingAvailable; }
    Request request() const { return m_request; }

    void setDelegate(LocationDelegate* delegate) { m_delegate = delegate; }
    LocationDelegate* delegate() const { return m_delegate; }
    void requestAlwaysAuthorization();
    void requestWhenInUseAuthorization();
    void setAllowsBackgroundUpdates(bool allowed) { m_backgroundUpdates = allowed; }
    bool allowsBackgroundUpdates() const { return m_backgroundUpdates; }
    void startUpdatingLocation() { m_updatingLocation = true; }
    void startUpdatingHeading() { m_updatingHeading = true; }
    void stopUpdatingLocation() { m_updatingLocation = false; }
    void stopUpdatingHeading() { m_updatingHeading = false; }
    bool updatingLocation() const { return m_updatingLocation; }
    bool updatingHeading() const { return m_updatingHeading; }

    // ---- What the user and the device do ---------------------------------------------

    // The user's answer to the pending request; false when none is pending
    // or the answer is no decision.
    bool decide(int32_t status);
    // The user changed the setting: told like a decision.
    void changeAuthorization(int32_t status);
    void setServicesEnabled(bool enabled) { m_servicesEnabled = enabled; }
    void setHeadingAvailable(bool available) { m_headingAvailable = available; }
    // Told while location updates run.
    void deliverFix(const LocationFix& fix);
    // Told while heading updates run.
    void deliverHeading(double seconds, double trueHeading);
    void fail(int32_t code);

    // The process's service: the installed one, else the process's own.
    static LocationProvider& current();
    static void install(LocationProvider* provider);

private:
    void ask(Request request);

    LocationDelegate* m_delegate = nullptr;
    int32_t m_authorization = kNotDetermined;
    Request m_request = Request::kNone;
    bool m_servicesEnabled = true;
    bool m_headingAvailable = true;
    bool m_backgroundUpdates = false;
    bool m_updatingLocation = false;
    bool m_updatingHeading = false;
};

} // namespace host
