/*
 * Keeps the authorization state and the update switches, and passes on to the delegate what the
 * shell or a test hands in. A request is recorded first, decide() then answers it, and
 * changeAuthorization() stores and reports the result. Without a delegate, events are dropped but
 * the state still changes.
 */
#include "host/location/LocationProvider.h"

namespace host {

namespace {

// Not owned: whoever installs a provider keeps it alive until it is replaced.
LocationProvider* g_installed = nullptr;

} // namespace

void LocationProvider::requestAlwaysAuthorization() { ask(Request::kAlways); }

void LocationProvider::requestWhenInUseAuthorization() { ask(Request::kWhenInUse); }

void LocationProvider::ask(Request request)
{
    // The user is asked once; later requests change nothing.
    if (m_authorization == kNotDetermined && m_request == Request::kNone)
        m_request = request;
}

bool LocationProvider::decide(int32_t status)
{
    // Undetermined (0) is no answer, so 1 to 4 are accepted. After a "when in use" request, 3 is
    // stored as 4.
    if (m_request == Request::kNone || m_authorization != kNotDetermined || status < kRestricted
        || status > kAuthorizedWhenInUse)
        return false;
    // A request for use in the foreground cannot grant more.
    if (m_request == Request::kWhenInUse && status == kAuthorizedAlways)
        status = kAuthorizedWhenInUse;
    changeAuthorization(status);
    return true;
}

void LocationProvider::changeAuthorization(int32_t status)
{
    if (status == m_authorization)
        return;
    // Stored before the call, so a delegate that asks for the status sees the new one.
    m_authorization = status;
    if (m_delegate)
        m_delegate->didChangeAuthorization(status);
}

void LocationProvider::deliverFix(const LocationFix& fix)
{
    if (m_updatingLocation && m_delegate)
        m_delegate->didUpdateLocation(fix);
}

void LocationProvider::deliverHeading(double seconds, double trueHeading)
{
    if (m_updatingHeading && m_delegate)
        m_delegate->didUpdateHeading(seconds, trueHeading);
}

// Told whether or not updates are running.
void LocationProvider::fail(int32_t code)
{
    if (m_delegate)
        m_delegate->didFail(code);
}

LocationProvider& LocationProvider::current()
{
    static LocationProvider own;
    return g_installed ? *g_installed : own;
}

void LocationProvider::install(LocationProvider* provider) { g_installed = provider; }

} // namespace host
