#include "player/core/player/CorePlayer.h"

#include <strings.h>

#include <cstdlib>

#include "player/core/external/ExternalInterfaceGlobalData.h"
#include "player/core/player/ObjectAccess.h"
#include "player/core/player/StreamVisits.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

struct CorePlayer::DeadScriptElt {
    DeadScriptElt* next;
    uint8_t* buffer;
};

namespace {

constexpr int32_t kErrWorkerRestriction = 3731;

} // namespace

namespace {

constexpr int32_t kModeAllowsAll = 2;
constexpr int32_t kModeOwnRoot = 0;
constexpr int32_t kFirstVersionWithSandboxes = 6;

bool belowSandboxVersion(int32_t version)
{
    return version >= 0 && version < kFirstVersionWithSandboxes;
}

} // namespace

namespace {
constexpr const char* kNetworkingNames[] = {"all", "internal", "none"};
constexpr int32_t kNetworkingModes = 3;
} // namespace

// The networking permission: 0 "all", 1 "internal", 2 "none". False for
// a mode outside the three, which leaves the permission as it was.
bool CorePlayer::setAllowNetworking(int32_t mode)
{
    if (mode < 0 || mode >= kNetworkingModes)
        return false;
    m_security.allowNetworking = mode;
    return true;
}

const char* CorePlayer::allowNetworkingName() const
{
    return kNetworkingNames[m_security.allowNetworking];
}

// Mode 2 allows without asking; mode 0 allows an object that is its own root.
bool CorePlayer::objectAccessAllowed(const AccessibleObject& object, int32_t mode) const
{
    if (mode == kModeAllowsAll)
        return true;
    const int32_t actionVersion = m_executionScope ? m_executionScope->actionSwfVersion() : -1;
    if (belowSandboxVersion(actionVersion) && object.movieSwfVersion() < kFirstVersionWithSandboxes)
        return true;
    if (mode == kModeOwnRoot && object.isOwnRoot())
        return true;
    const AccessContext* current = m_executionScope ? m_executionScope->currentContext() : nullptr;
    return !current || current->mayAccess(object.accessContext());
}

void CorePlayer::removeStreamConnection(StreamConnection* connection)
{
    const int32_t index = m_streamConnections.indexOf(connection);
    if (index < 0)
        return;
    for (int32_t i = index; i + 1 < m_streamConnections.count(); ++i)
        m_streamConnections.set(i, m_streamConnections.get(i + 1));
    m_streamConnections.set(m_streamConnections.count() - 1, nullptr);
}

// Visits the streams of every accepted connection until a visit answers true.
// The connections are not collector objects yet: pinning what they hold
// comes with them.
void CorePlayer::visitStreams(StreamVisitor& visitor)
{
    for (int32_t i = 0; i < m_streamConnections.count(); ++i) {
        auto* connection = static_cast<StreamConnection*>(m_streamConnections.get(i));
        if (!connection || !visitor.acceptsConnection(*connection))
            continue;
        for (int32_t s = 0; s < connection->streamCount(); ++s) {
            if (visitor.visit(connection->streamAt(s)))
                return;
        }
    }
}

// Keeps a removed script's buffer (from systemAlloc) until the teardown;
// when no record can be had the buffer is freed and the answer is null.
const uint8_t* CorePlayer::addDeadScript(uint8_t* buffer)
{
    auto* record = static_cast<DeadScriptElt*>(TVgc::systemAlloc(sizeof(DeadScriptElt), TVgc::kSystemAllocCanFail));
    if (!record) {
        TVgc::systemFree(buffer);
        return nullptr;
    }
    record->next = m_deadScripts;
    record->buffer = buffer;
    m_deadScripts = record;
    return buffer;
}

const uint8_t* CorePlayer::deadScript(int32_t newestFirst) const
{
    const DeadScriptElt* record = m_deadScripts;
    for (int32_t i = 0; record && i < newestFirst; ++i)
        record = record->next;
    return record ? record->buffer : nullptr;
}

void CorePlayer::freeDeadScripts()
{
    while (DeadScriptElt* record = m_deadScripts) {
        m_deadScripts = record->next;
        TVgc::systemFree(record->buffer);
        TVgc::systemFreeNonNull(record);
    }
}

// The main display list's root movie; null without either.
ScriptPlayer* CorePlayer::rootScriptMovie() const
{
    return m_mainDisplayList ? m_mainDisplayList->rootMovie() : nullptr;
}

// A movie that goes leaves neither the current nor the code movie naming
// it: they fall back to the root movie (to none when the root itself goes).
// The callbacks its older-engine code registered for the container go too.
void CorePlayer::forgetMovieContext(const ScriptPlayer* movie)
{
    if (m_externalInterface)
        m_externalInterface->removeMovieCallbacks(movie);
    if (m_movieContext.currentMovie != movie && m_movieContext.codeMovie != movie)
        return;
    ScriptPlayer* root = rootScriptMovie();
    ScriptPlayer* fallback = root == movie ? nullptr : root;
    if (m_movieContext.currentMovie == movie)
        m_movieContext.currentMovie = fallback;
    if (m_movieContext.codeMovie == movie)
        m_movieContext.codeMovie = fallback;
}

// The main movie's: the root movie of the main display list; null without one.
SecurityContext* CorePlayer::rootSecurityContext() const
{
    ScriptPlayer* root = rootScriptMovie();
    return root ? root->securityContext() : nullptr;
}

// IllegalOperationError 3731 in the main movie's toplevel, for a feature
// a worker's player does not offer.
void CorePlayer::throwWorkerRestriction()
{
    ScriptPlayer* root = rootScriptMovie();
    PlayerToplevel* toplevel = root ? m_vmCore->toplevelForMovie(&root->scriptSide()) : m_vmCore->playerToplevel();
    toplevel->throwIllegalOperationError(kErrWorkerRestriction);
}

// An argument text of a host command read as a boolean: a number other
// than 0, or "true" or "yes" in any case; null is false.
bool CorePlayer::isTrueArgument(const char* text)
{
    if (!text)
        return false;
    if (::strcasecmp(text, "true") == 0 || ::strcasecmp(text, "yes") == 0)
        return true;
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    return end != text && *end == 0 && number != 0;
}

// Whether the platform keeps content from its product installer; no
// platform of this player does.
bool CorePlayer::refusesProductManager() const { return false; }

} // namespace coreplayer
