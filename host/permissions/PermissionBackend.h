#pragma once

// The system's side of a permission: the user's decision for a medium and
// the prompt that asks for one. A prompt's answer may come on any thread the
// system likes, and the photo library's may come more than once (each group
// its enumeration finds grants again).

#include <cstdint>
#include <functional>
#include <string>

namespace host {

class PermissionBackend {
public:
    enum class Medium : int32_t { kAudio, kVideo, kPhotos };
    // The system's numbers for a decision.
    enum Authorization : int32_t { kNotDetermined = 0, kRestricted = 1, kDenied = 2, kAuthorized = 3 };
    using Answer = std::function<void(bool granted)>;

    virtual ~PermissionBackend() = default;

    virtual int32_t authorizationStatus(Medium medium) = 0;
    // Starts the prompt; false, and the answer never comes, when the system
    // has no prompt for the medium.
    virtual bool requestAccess(Medium medium, Answer answer) = 0;

    // The name a device profile grants a medium by: "microphone", "camera",
    // "photos".
    static const char* nameOf(Medium medium);

    // The installed backend, else the device profile's.
    static PermissionBackend& current();
    // A backend that outlives its use; null brings the profile's back.
    static void install(PermissionBackend* backend);
};

// The backend of a device without a user to ask: a medium the current device
// profile grants is authorized; any other stays undetermined, and asking for
// it is answered no at once, on the asking thread.
class ProfilePermissions : public PermissionBackend {
public:
    int32_t authorizationStatus(Medium medium) override;
    bool requestAccess(Medium medium, Answer answer) override;

    static bool profileGrants(Medium medium);
};

} // namespace host
