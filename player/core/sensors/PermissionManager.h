#pragma once

// The process's permissions, the service of every player whose platform
// gives it none of its own: the user's decision for each kind the script
// asks about, and the requests that wait for one. A status is the index of
// its string among the player's constant strings. Content older than
// version 59 predates the question and always holds the permission. The
// system's answers come on threads of its own; they are carried to the main
// run loop and complete there, inside the player's entry guard.

#include <cstdint>
#include <list>

#include "host/permissions/PermissionBackend.h"
#include "player/core/sensors/PermissionRequest.h"
#include "player/core/sensors/PermissionService.h"

namespace coreplayer {

class CorePlayer;

class PermissionManager : public PermissionService {
public:
    enum class Status { kUnknown, kGranted, kDenied };
    static constexpr int32_t kFirstAskingVersion = 59;

    // The status strings.
    static constexpr int32_t kUnknownString = 557;
    static constexpr int32_t kGrantedString = 558;
    static constexpr int32_t kDeniedString = 559;

    // The kinds the askers use.
    static constexpr int32_t kLocation = 1;
    static constexpr int32_t kMicrophone = 2;
    static constexpr int32_t kCamera = 4;
    static constexpr int32_t kFileSystem = 8;
    static constexpr int32_t kPhotoLibrary = 22;
    static constexpr int32_t kCameraUI = 50;

    explicit PermissionManager(CorePlayer* player) : m_player(player) {}
    PermissionManager(const PermissionManager&) = delete;
    PermissionManager& operator=(const PermissionManager&) = delete;

    // Made on first use with the runtime's player of that moment; never goes.
    static PermissionManager& instance();

    virtual void addPendingRequest(PermissionRequest* request, int32_t kind);
    // Answers the waiting requests of the kind in the order they came;
    // those of other kinds wait on.
    virtual void completeRequests(int32_t kind, int32_t status);
    int32_t authorizationStatus(int32_t kind) override;
    // Answers at once when the user decided; else waits, asking the system
    // only when no request of the kind waits already.
    void requestAccess(int32_t kind, PermissionRequest* request) override;

    size_t pendingCount() const { return m_pending.size(); }

    static Status locationStatus(CorePlayer& player);
    // 3 and 4 grant, 0 is undecided, anything else denies.
    static Status fromLocationAuthorization(int32_t authorization);
    // 3 grants, 0 is undecided, anything else denies.
    static Status fromMediaAuthorization(int32_t authorization);
    static int32_t stringOf(Status status);

private:
    struct Completion {
        PermissionManager* manager;
        int32_t kind;
        int32_t status;
    };

    bool hasPending(int32_t kind) const;
    // Starts the system's prompt of the kind; kinds without one stay pending.
    void startSystemRequest(int32_t kind);
    // Any thread: the answer goes to the main run loop.
    void postCompletion(int32_t kind, bool granted);
    static void runCompletion(void* context);

    CorePlayer* m_player;
    std::list<PermissionRequest*> m_pending;
};

} // namespace coreplayer
