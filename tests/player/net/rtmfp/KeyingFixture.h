/*
 * Runs the handshake between two crypto adapters and hands tests the resulting pair of sessions.
 * The order is fixed in key(): each adapter parses the other's certificate, the initiator's
 * component feeds the responder's call, and the responder's component completes the initiator. A
 * refusal at one step skips the later ones. The results collect in a KeyedSession, whose two ends
 * sendAcross() can then use to carry a packet.
 */
#pragma once

// Two adapters keying a session the way the handshake does: the initiator's
// component for the responder's certificate, the responder's answer, the
// initiator completing; with the options of a component read back for the
// judge.

#include <gtest/gtest.h>

#include "player/net/rtmfp/Certificate.h"
#include "player/net/rtmfp/DefaultCryptoAdapter.h"
#include "player/net/rtmfp/SessionCrypto.h"
#include "player/net/rtmfp/base/ClibHooks.h"
#include "tests/player/net/rtmfp/CryptoJudge.h"
#include "tests/vm/gc/HeapFixture.h"

namespace coreplayer::rtmfp {

struct ComponentOption {
    uint8_t type;
    Bytes value;
};

// Options of at most two length bytes, as components have.
inline std::vector<ComponentOption> optionsOf(const Bytes& list)
{
    // The count before an option includes its type byte. A count above 127 takes two bytes of
    // seven bits each, so 81 01 gives 1 * 128 + 1 = 129. The list must be well formed, as a count
    // is taken at its word.
    std::vector<ComponentOption> options;
    size_t at = 0;
    while (at < list.size()) {
        size_t length = list[at++];
        if (length & 0x80)
            length = (length & 0x7f) << 7 | list[at++];
        if (length == 0)
            continue;
        options.push_back({list[at], Bytes(list.begin() + long(at) + 1, list.begin() + long(at + length))});
        at += length;
    }
    return options;
}

inline std::vector<uint8_t> typesOf(const Bytes& list)
{
    std::vector<uint8_t> types;
    for (const ComponentOption& option : optionsOf(list))
        types.push_back(option.type);
    return types;
}

inline Bytes valueOf(const Bytes& list, uint8_t type)
{
    // The first of several options with one type wins. An empty result can also mean an option
    // without a value; typesOf tells the two apart.
    for (const ComponentOption& option : optionsOf(list)) {
        if (option.type == type)
            return option.value;
    }
    return {};
}

inline Bytes takeBytes(uint8_t* bytes, uint32_t length)
{
    Bytes copy = bytesOfPointer(bytes, length);
    // The caller's pointer is dead after this, which lets key() reuse the same variable for the
    // next component.
    clibFree(bytes);
    return copy;
}

// Pass this by reference: a copy would release the same two sessions again when destroyed.
struct KeyedSession {
    ~KeyedSession()
    {
        releaseIfSet(initiator);
        releaseIfSet(responder);
    }
    SessionCrypto* initiator = nullptr;
    SessionCrypto* responder = nullptr;
    Bytes initiatorComponent;
    Bytes responderComponent;
    bool keyed = false;
};

class KeyingFixture : public TVgc::HeapFixture {
protected:
    // Each end reads the other's certificate from its bytes, as received.
    static Certificate* certificateOf(DefaultCryptoAdapter& reader, const DefaultCryptoAdapter& owner)
    {
        const ByteBuffer& bytes = owner.ownCertificate().bytes();
        return reader.parseCertificate(bytes.data(), bytes.length());
    }

    static void key(DefaultCryptoAdapter& initiator, DefaultCryptoAdapter& responder, KeyedSession& session)
    {
        Certificate* responderCertificate = certificateOf(initiator, responder);
        Certificate* initiatorCertificate = certificateOf(responder, initiator);
        uint8_t* bytes = nullptr;
        uint32_t length = 0;
        // The calls nest because each needs the bytes of the one before. After a refusal keyed
        // stays false, and the certificates below are still released.
        if (initiator.makeInitiatorComponent(responderCertificate, &session.initiator, &bytes, &length)) {
            session.initiatorComponent = takeBytes(bytes, length);
            if (responder.makeResponderComponent(initiatorCertificate, session.initiatorComponent.data(),
                                                 uint32_t(session.initiatorComponent.size()), &session.responder,
                                                 &bytes, &length)) {
                session.responderComponent = takeBytes(bytes, length);
                session.keyed = initiator.completeInitiatorKeying(responderCertificate,
                                                                  session.responderComponent.data(),
                                                                  uint32_t(session.responderComponent.size()),
                                                                  session.initiator);
            }
        }
        // A certificate goes back to the adapter that parsed it, not to the one it describes.
        initiator.releaseCertificate(responderCertificate);
        responder.releaseCertificate(initiatorCertificate);
    }

    // The packet one end sends, as the other decrypts it (empty when
    // refused).
    static Bytes sendAcross(SessionCrypto* from, SessionCrypto* to, const Bytes& packet, Bytes* wire = nullptr)
    {
        Bytes plain = packet;
        // The spare bytes give the padding to whole blocks somewhere to go behind the packet.
        plain.resize(packet.size() + 16);
        Bytes out(packet.size() + 64);
        uint32_t outLength = 0;
        if (!from->encryptPacket(plain.data(), uint32_t(packet.size()), out.data(), &outLength))
            return {};
        out.resize(outLength);
        // Stored before decryption, so a test can look at the ciphertext even when the other end
        // refuses it.
        if (wire)
            *wire = out;
        Bytes received(out.size());
        uint32_t receivedLength = 0;
        if (!to->decryptPacket(out.data(), uint32_t(out.size()), received.data(), &receivedLength))
            return {};
        received.resize(receivedLength);
        return received;
    }
};

// A packet as received: its bytes and the padding to whole blocks.
inline Bytes padded(const Bytes& packet, uint32_t header)
{
    Bytes bytes = packet;
    // The header counts the bytes ahead of the packet: 20 bytes behind a header of 3 make 23, so 9
    // bytes of 0xff reach 32. A length already whole gets none.
    while ((bytes.size() + header) % 16)
        bytes.push_back(0xff);
    return bytes;
}

} // namespace coreplayer::rtmfp
