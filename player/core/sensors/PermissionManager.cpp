/*
 * Answers a permission question from the decision the system already holds, or queues the request
 * until the user decides. An undecided request goes from requestAccess to the backend's prompt,
 * whose callback only posts to the main run loop; runCompletion then enters the player and
 * completeRequests answers all who wait for that kind. The pending list has no lock, so the
 * backend's callback must not touch it directly.
 */
#include "player/core/sensors/PermissionManager.h"

#include <vector>

#include "host/runloop/RunLoop.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/core/runtime/VyrRuntime.h"
#include "player/core/sensors/DeviceServices.h"

namespace coreplayer {

namespace {

using Medium = host::PermissionBackend::Medium;

// Writes the medium only when it returns true, so callers must test the result before using it.
bool mediumOf(int32_t kind, Medium* medium)
{
    switch (kind) {
    case PermissionManager::kMicrophone:
        *medium = Medium::kAudio;
        return true;
    // Both camera kinds share a medium but are queued by kind, so each may start a request of its
    // own and is completed apart from the other.
    case PermissionManager::kCamera:
    case PermissionManager::kCameraUI:
        *medium = Medium::kVideo;
        return true;
    case PermissionManager::kPhotoLibrary:
        *medium = Medium::kPhotos;
        return true;
    default:
        return false;
    }
}

} // namespace

PermissionManager& PermissionManager::instance()
{
    // Never deleted, so the manager pointer inside a posted Completion stays valid however late it
    // runs.
    static PermissionManager* manager = new PermissionManager(VyrRuntime::instance().player());
    return *manager;
}

void PermissionManager::addPendingRequest(PermissionRequest* request, int32_t kind)
{
    request->kind = kind;
    m_pending.push_back(request);
}

void PermissionManager::completeRequests(int32_t kind, int32_t status)
{
    // Taken off the list before any is answered: an answer may ask again,
    // and that request waits for a prompt of its own.
    std::vector<PermissionRequest*> answered;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if ((*it)->kind == kind) {
            answered.push_back(*it);
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    // A request may delete itself while being answered, as those of PermissionAsks do, so its
    // pointer is not used after the call.
    for (PermissionRequest* request : answered)
        request->onPermissionStatus(request, kind, status);
}

int32_t PermissionManager::authorizationStatus(int32_t kind)
{
    // Comes before any look at the kind, so version 58 content is told granted even for an
    // unlisted kind, while 59 goes on to the system's decision.
    if (m_player && m_player->versions().swfVersionLimit < kFirstAskingVersion)
        return kGrantedString;
    if (kind == kLocation)
        return stringOf(fromLocationAuthorization(DeviceServices::current().locationAuthorization()));
    if (kind == kFileSystem)
        return kGrantedString;
    Medium medium;
    // A kind without a medium reads as undecided, so requestAccess will queue it.
    if (!mediumOf(kind, &medium))
        return kUnknownString;
    return stringOf(fromMediaAuthorization(host::PermissionBackend::current().authorizationStatus(medium)));
}

void PermissionManager::requestAccess(int32_t kind, PermissionRequest* request)
{
    const int32_t status = authorizationStatus(kind);
    // The answer comes inside this call, and the request may be gone when it returns.
    if (status != kUnknownString) {
        request->onPermissionStatus(request, kind, status);
        return;
    }
    // Looked up before the request is added, or it would find itself and no prompt would start. Of
    // two microphone requests in a row, the first prompts, the second only waits, and one answer
    // completes both.
    const bool asked = hasPending(kind);
    addPendingRequest(request, kind);
    if (!asked)
        startSystemRequest(kind);
}

bool PermissionManager::hasPending(int32_t kind) const
{
    for (const PermissionRequest* request : m_pending) {
        if (request->kind == kind)
            return true;
    }
    return false;
}

void PermissionManager::startSystemRequest(int32_t kind)
{
    Medium medium;
    if (!mediumOf(kind, &medium))
        return;
    host::PermissionBackend::current().requestAccess(medium,
                                                     [this, kind](bool granted) { postCompletion(kind, granted); });
}

void PermissionManager::postCompletion(int32_t kind, bool granted)
{
    // The Completion belongs to the posted task, and runCompletion frees it.
    host::RunLoop::main().post(&PermissionManager::runCompletion,
                               new Completion{this, kind, granted ? kGrantedString : kDeniedString});
}

void PermissionManager::runCompletion(void* context)
{
    // Copied and freed before anything else, so an entry the guard refuses leaks nothing.
    const Completion completion = *static_cast<Completion*>(context);
    delete static_cast<Completion*>(context);
    PermissionManager& manager = *completion.manager;
    if (!manager.m_player) {
        manager.completeRequests(completion.kind, completion.status);
        return;
    }
    // A player in teardown, or a heap that refuses the entry, drops it.
    auto complete = [&] { manager.completeRequests(completion.kind, completion.status); };
    PlayerEntryGuard::run(*manager.m_player, complete);
}

PermissionManager::Status PermissionManager::locationStatus(CorePlayer& player)
{
    if (player.versions().swfVersionLimit < kFirstAskingVersion)
        return Status::kGranted;
    return fromLocationAuthorization(DeviceServices::current().locationAuthorization());
}

PermissionManager::Status PermissionManager::fromLocationAuthorization(int32_t authorization)
{
    // Restricted (1) and denied (2) both come out as denied; only 0 leaves the question open.
    if (authorization == 3 || authorization == 4)
        return Status::kGranted;
    return authorization == 0 ? Status::kUnknown : Status::kDenied;
}

PermissionManager::Status PermissionManager::fromMediaAuthorization(int32_t authorization)
{
    // A 4 grants for location but denies here, so the two mappings cannot be merged.
    if (authorization == 3)
        return Status::kGranted;
    return authorization == 0 ? Status::kUnknown : Status::kDenied;
}

int32_t PermissionManager::stringOf(Status status)
{
    switch (status) {
    case Status::kGranted:
        return kGrantedString;
    case Status::kDenied:
        return kDeniedString;
    case Status::kUnknown:
        break;
    }
    return kUnknownString;
}

} // namespace coreplayer
