// The player's telemetry: made once the player has a component factory to
// make its connection with, when its settings name a peer; ticked with the
// frame; gone with the teardown.

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/TelemetrySettings.h"
#include "player/core/telemetry/PlayerTelemetry.h"
#include "player/core/telemetry/SocketTransport.h"
#include "player/core/telemetry/Telemetry.h"
#include "vm/gc/TelemetrySpan.h"

namespace coreplayer {

void CorePlayer::startTelemetry()
{
    if (m_telemetrySession || stopping())
        return;
    const TelemetrySettings settings = TelemetrySettings::readForPlayer(m_fileManager.get(), m_globals->bundleFolder);
    if (settings.host.empty())
        return;
    m_telemetryTransport = std::make_unique<SocketTransport>(*this, settings.host, settings.port);
    m_telemetrySession = std::make_unique<Telemetry>(*m_telemetryTransport);
    m_telemetrySession->start();
    m_playerTelemetry = std::make_unique<PlayerTelemetry>(*this, *m_telemetrySession, settings);
    m_telemetryTransport->setPlayerTelemetry(m_playerTelemetry.get());
}

void CorePlayer::stopTelemetry()
{
    if (m_telemetryTransport)
        m_telemetryTransport->setPlayerTelemetry(nullptr);
    m_playerTelemetry.reset();
    m_telemetrySession.reset();
    m_telemetryTransport.reset();
}

void CorePlayer::reportTelemetryState(const char* name, bool value)
{
    if (Telemetry* session = m_telemetrySession.get(); session && session->connected())
        session->sendBoolean(name, value);
}

void CorePlayer::tickTelemetry()
{
    Telemetry* session = m_telemetrySession.get();
    if (!session)
        return;
    // A session stops for good when its connection is lost; the player
    // telemetry hears it here, outside any report the loss came in.
    if (!session->connected()) {
        if (m_playerTelemetry)
            m_playerTelemetry->connectionLost();
        return;
    }
    {
        TVgc::TelemetrySpan doPlay(".tlm.doplay", session);
        session->tick();
        if (m_playerTelemetry)
            m_playerTelemetry->tickMetrics();
    }
    if (session->openSpans() == 0)
        session->sendTime(".enter");
}

} // namespace coreplayer
