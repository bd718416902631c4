/*
 * Supplies the player-side defaults for tag handling: the choice of debugged engine, telemetry,
 * the root movie and the uncompiled-code alert. Telemetry and alerts are passed on to the player.
 * The root movie is kept through a counted handle, and a display node finds its host by climbing
 * its parents.
 */
#include "player/swf/TagDispatchHost.h"

#include <atomic>

#include "player/core/player/CorePlayer.h"
#include "player/core/telemetry/PlayerTelemetry.h"
#include "player/core/telemetry/Telemetry.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptPlayerHandle.h"
#include "player/swf/ScriptThread.h"

namespace coreplayer {

// Asking can decide: while the mode is undecided, a call with true stores kScriptDebugging, and a
// later call with false then answers false.
bool TagDispatchHost::debuggingEngineOf(bool script3)
{
    const int32_t mode = script3 ? kScriptDebugging : kOlderEngineDebugging;
    if (m_debuggerMode == kUndecided)
        m_debuggerMode = mode;
    return m_debuggerMode == mode;
}

namespace {
// Shared by all hosts of the process; the exchange lets just one caller see false, even across
// threads.
std::atomic<bool> uncompiledCodeAlertShown{false};
} // namespace

TagDispatchHost::TagDispatchHost(CorePlayer* player) : m_player(player) {}

bool TagDispatchHost::telemetryOn() const
{
    const Telemetry* session = m_player ? m_player->telemetrySession() : nullptr;
    return session && session->connected();
}

bool TagDispatchHost::detailedTelemetry() const
{
    // A true telemetryOn implies a player, so it is not checked again; an override has to keep
    // that promise.
    return telemetryOn() && m_player->playerTelemetry();
}

void TagDispatchHost::reportTelemetry(const char* metric, const char* text)
{
    if (telemetryOn())
        m_player->telemetrySession()->sendString(metric, text);
}

void TagDispatchHost::enableTelemetry(const char* passwordHash)
{
    // Needs the player's telemetry object but no connected session.
    if (PlayerTelemetry* telemetry = m_player ? m_player->playerTelemetry() : nullptr)
        telemetry->startDetailedMetrics(reinterpret_cast<const uint8_t*>(passwordHash));
}

TagDispatchHost::~TagDispatchHost()
{
    if (m_rootMovie)
        m_rootMovie->release();
}

ScriptPlayer* TagDispatchHost::rootMovie() const
{
    return m_rootMovie ? m_rootMovie->movie() : nullptr;
}

void TagDispatchHost::setRootMovie(ScriptPlayer* movie)
{
    ScriptPlayerHandle* handle = movie ? movie->getHandle() : nullptr;
    // The new reference is taken before the old one is released, so setting the same movie again
    // cannot drop its handle's last reference.
    if (handle)
        handle->addRef();
    if (m_rootMovie)
        m_rootMovie->release();
    m_rootMovie = handle;
}

TagDispatchHost* TagDispatchHost::of(const SObject* node)
{
    // At each node the thread's movie is tried before the character's; a movie without a host does
    // not end the climb.
    for (; node; node = node->parent()) {
        if (const ScriptThread* thread = node->thread(); thread && thread->movie() && thread->movie()->tagHost())
            return thread->movie()->tagHost();
        if (const SCharacter* character = node->character(); character && character->movie && character->movie->tagHost())
            return character->movie->tagHost();
    }
    return nullptr;
}

void TagDispatchHost::showUncompiledCodeAlertOnce()
{
    // The platform's own alert keeps its own once-per-process flag.
    if (CorePlayer::UncompiledCodeHandler handler = m_player->uncompiledCodeHandler())
        handler();
    else if (!uncompiledCodeAlertShown.exchange(true))
        showAlert(kUncompiledCodeTitle, kUncompiledCodeMessage);
}

void TagDispatchHost::showAlert(const char* title, const char* message)
{
    m_player->showAlert(title, message);
}

} // namespace coreplayer
