/*
 * Chooses between an installed backend and one that answers from the device profile's list of
 * granted names. In the latter, status and prompt both go through profileGrants, so they agree as
 * long as the profile does not change.
 */
#include "host/permissions/PermissionBackend.h"

#include <algorithm>

#include "host/uikit/DeviceProfile.h"

namespace host {

namespace {

PermissionBackend* g_installed = nullptr;

} // namespace

const char* PermissionBackend::nameOf(Medium medium)
{
    switch (medium) {
    case Medium::kAudio:
        return "microphone";
    case Medium::kVideo:
        return "camera";
    case Medium::kPhotos:
        break;
    }
    return "photos";
}

PermissionBackend& PermissionBackend::current()
{
    static ProfilePermissions own;
    return g_installed ? *g_installed : own;
}

void PermissionBackend::install(PermissionBackend* backend) { g_installed = backend; }

bool ProfilePermissions::profileGrants(Medium medium)
{
    const std::vector<std::string>& granted = DeviceProfile::current().grantedPermissions;
    return std::find(granted.begin(), granted.end(), nameOf(medium)) != granted.end();
}

int32_t ProfilePermissions::authorizationStatus(Medium medium)
{
    // Never kDenied: a medium stays undetermined even after its prompt was answered no.
    return profileGrants(medium) ? kAuthorized : kNotDetermined;
}

bool ProfilePermissions::requestAccess(Medium medium, Answer answer)
{
    // Runs before requestAccess returns, so a lock the caller holds is still held inside the
    // answer.
    answer(profileGrants(medium));
    return true;
}

} // namespace host
