#include "player/core/player/CorePlayer.h"

#include <strings.h>

#include <cstdlib>

#include "player/core/player/ObjectAccess.h"
#include "player/core/player/StreamVisits.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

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

ScriptPlayer* CorePlayer::rootScriptMovie() const
{
    return m_mainDisplayList ? m_mainDisplayList->rootMovie() : nullptr;
}

void CorePlayer::forgetMovieContext(const ScriptPlayer* movie)
{
    if (m_movieContext.currentMovie != movie && m_movieContext.codeMovie != movie)
        return;
    ScriptPlayer* root = rootScriptMovie();
    ScriptPlayer* fallback = root == movie ? nullptr : root;
    if (m_movieContext.currentMovie == movie)
        m_movieContext.currentMovie = fallback;
    if (m_movieContext.codeMovie == movie)
        m_movieContext.codeMovie = fallback;
}

SecurityContext* CorePlayer::rootSecurityContext() const
{
    ScriptPlayer* root = rootScriptMovie();
    return root ? root->securityContext() : nullptr;
}

void CorePlayer::throwWorkerRestriction()
{
    ScriptPlayer* root = rootScriptMovie();
    PlayerToplevel* toplevel = root ? m_vmCore->toplevelForMovie(&root->scriptSide()) : m_vmCore->playerToplevel();
    toplevel->throwIllegalOperationError(kErrWorkerRestriction);
}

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

} // namespace coreplayer
