/*
 * Runs a secure socket's connection attempt on a connection from the player's component factory.
 * The constructor gives that connection the owner's chain certificates, openConnection starts it,
 * and onConnectResult records the handshake's result on the owner before the base class acts on
 * the outcome.
 */
#include "api/net/SecureSocketCore.h"

#include "api/net/SecureSocketObject.h"
#include "player/core/player/BufferedConnection.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/SecureConnection.h"

namespace coreplayer::api {

SecureSocketCore::SecureSocketCore(SecureSocketObject* owner, CorePlayer& player)
    : SocketCore(owner, player, WithoutConnection{}), m_secureOwner(owner)
{
    ComponentFactory* factory = player.componentFactory();
    BufferedConnection* connection = factory ? factory->createSecureSocketConnection(player, *this) : nullptr;
    setConnection(connection);
    SecureConnection* secured = connection ? connection->secured() : nullptr;
    if (secured) {
        // Copied over once, here: a certificate script adds later is not passed to this attempt's
        // connection.
        for (const std::vector<uint8_t>& certificate : owner->chainCertificates())
            secured->addChainBuildingCertificate(certificate, true);
        for (const std::vector<uint8_t>& certificate : owner->untrustedCertificates())
            secured->addChainBuildingCertificate(certificate, false);
    }
}

bool SecureSocketCore::openConnection(const char* host, int32_t port)
{
    setAttemptKind(kAttemptSecure);
    return connection()->connect(host, port);
}

void SecureSocketCore::onConnectResult(bool failed)
{
    BufferedConnection* made = connection();
    SecureConnection* secured = made ? made->secured() : nullptr;
    // m_secureOwner is a second pointer to the owner and is not cleared here, so owner() is what
    // tells whether it may still be used.
    if (secured && owner())
        m_secureOwner->recordResult(secured->connectionResult());
    SocketCore::onConnectResult(failed);
}

} // namespace coreplayer::api
