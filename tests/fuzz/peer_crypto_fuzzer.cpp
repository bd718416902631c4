// Feeds arbitrary bytes, as a peer's handshake and packets bring them, to
// the peer-to-peer library's certificate, discriminator and key component
// readers, to an initiator reading them as the responder's answer, and to
// packet decryption under the start-up key and under a session's keys with
// HMAC and sequence numbers. Beyond memory safety: a certificate's canonical
// part and keys lie inside it and its copy is equal; a discriminator encodes
// to one that reads back the same; a component either side takes leaves a
// keyed session, and an initiator takes no second answer; a packet that
// decrypts is shorter than its ciphertext.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/net/rtmfp/Certificate.h"
#include "player/net/rtmfp/DefaultCryptoAdapter.h"
#include "player/net/rtmfp/EndpointDiscriminator.h"
#include "player/net/rtmfp/KeyComponent.h"
#include "player/net/rtmfp/base/ClibHooks.h"
#include "player/net/rtmfp/base/FallbackRandomSource.h"
#include "player/net/rtmfp/base/HmacSha256.h"
#include "player/net/rtmfp/base/RangeSet.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapSettings.h"

namespace {

using namespace coreplayer::rtmfp;

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

const uint8_t kSessionKey[SessionCrypto::kKeySize] = {'f', 'u', 'z', 'z', ' ', 's', 'e', 's',
                                                      's', 'i', 'o', 'n', ' ', 'k', 'e', 'y'};

// Predictable keys make findings repeat.
DefaultCryptoAdapter* startAdapter(bool ephemeral, uint64_t seed)
{
    auto* source = new FallbackRandomSource;
    source->generator().setSeed(seed);
    auto* adapter = new DefaultCryptoAdapter(ephemeral, "fuzz", source);
    source->release();
    return adapter;
}

// The fuzzed adapter answers in ephemeral mode, with keys in its
// components; the initiator has static keys, so its components cost no
// exchange until it keys.
struct Adapters {
    Adapters()
    {
        TVgc::GCHeap::init(TVgc::HeapSettings{});
        responder = startAdapter(true, 1);
        initiator = startAdapter(false, 2);
        const ByteBuffer& bytes = responder->ownCertificate().bytes();
        responderCertificate = initiator->parseCertificate(bytes.data(), bytes.length());
    }
    DefaultCryptoAdapter* responder;
    DefaultCryptoAdapter* initiator;
    Certificate* responderCertificate;
};

void checkCertificate(DefaultCryptoAdapter& adapter, const uint8_t* data, uint32_t size)
{
    Certificate* certificate = adapter.parseCertificate(data, size);
    if (!certificate)
        return;
    require(certificate->canonicalLength() <= size);
    for (int32_t group : {2, 5, 14}) {
        uint32_t length = 0;
        if (const uint8_t* key = certificate->staticKey(group, &length))
            require(key >= certificate->bytes().data() &&
                    key + length <= certificate->bytes().data() + certificate->bytes().length());
    }
    Certificate* copy = adapter.cloneCertificate(certificate);
    require(copy && adapter.certificatesEqual(certificate, copy));
    adapter.discriminatorMatches(data, size, certificate);
    adapter.releaseCertificate(copy);
    adapter.releaseCertificate(certificate);
}

void checkDiscriminator(DefaultCryptoAdapter& adapter, const uint8_t* data, uint32_t size)
{
    adapter.selectsOwnCertificate(data, size);
    EndpointDiscriminator discriminator;
    if (!discriminator.parse(data, size))
        return;
    ByteBuffer encoded;
    require(discriminator.encode(&encoded));
    EndpointDiscriminator again;
    static const uint8_t kNone = 0;
    require(again.parse(encoded.data() ? encoded.data() : &kNone, encoded.length()));
    const ByteBuffer* print = discriminator.fingerprint();
    require(print ? print->equals(again.fingerprint()) : !again.fingerprint());
    discriminator.peerIdText();
}

void checkComponent(DefaultCryptoAdapter& adapter, const uint8_t* data, uint32_t size)
{
    KeyComponent component;
    if (!component.read(data, size))
        return;
    SessionCrypto* crypto = nullptr;
    uint8_t* answer = nullptr;
    uint32_t answerLength = 0;
    if (adapter.makeResponderComponent(&adapter.ownCertificate(), data, size, &crypto, &answer, &answerLength)) {
        require(crypto && crypto->encryptCipher && crypto->decryptCipher && !crypto->keyAgreement);
        clibFree(answer);
        adapter.releaseSessionCrypto(crypto);
    }
}

void checkAnswer(const Adapters& adapters, const uint8_t* data, uint32_t size)
{
    SessionCrypto* crypto = nullptr;
    uint8_t* component = nullptr;
    uint32_t componentLength = 0;
    DefaultCryptoAdapter& initiator = *adapters.initiator;
    if (!initiator.makeInitiatorComponent(adapters.responderCertificate, &crypto, &component, &componentLength))
        return;
    clibFree(component);
    if (initiator.completeInitiatorKeying(adapters.responderCertificate, data, size, crypto))
        require(crypto->encryptCipher && crypto->decryptCipher && !crypto->keyAgreement);
    // Refused or keyed, the session takes no second answer.
    require(!initiator.completeInitiatorKeying(adapters.responderCertificate, data, size, crypto));
    initiator.releaseSessionCrypto(crypto);
}

void checkPacket(DefaultCryptoAdapter& adapter, const uint8_t* data, uint32_t size)
{
    std::vector<uint8_t> plain(size + 16);
    uint32_t length = 0;
    if (adapter.decryptPacket(nullptr, data, size, plain.data(), &length))
        require(length + 2 <= size);
}

// Under session keys, numbered, with and without a MAC of 10 bytes.
void checkSessionPacket(const uint8_t* data, uint32_t size, bool withHmac)
{
    SessionCrypto* crypto = new SessionCrypto;
    require(crypto->setBothKeys(kSessionKey));
    crypto->receivedSequences = new RangeSet;
    if (withHmac) {
        crypto->receiveHmac = new HmacSha256;
        require(crypto->receiveHmac->setKey(kSessionKey, sizeof kSessionKey));
        crypto->hmacReceiveLength = 10;
    }
    std::vector<uint8_t> plain(size + 16);
    uint32_t length = 0;
    if (crypto->decryptPacket(data, size, plain.data(), &length))
        require(length + 1 + (withHmac ? 10 : 2) <= size && crypto->receivedSequences->rangeCount() == 1);
    crypto->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Adapters adapters;
    if (!data || size > 0xFFFF)
        return 0;
    const auto length = uint32_t(size);
    DefaultCryptoAdapter& adapter = *adapters.responder;
    checkCertificate(adapter, data, length);
    checkDiscriminator(adapter, data, length);
    checkComponent(adapter, data, length);
    checkAnswer(adapters, data, length);
    checkPacket(adapter, data, length);
    checkSessionPacket(data, length, false);
    checkSessionPacket(data, length, true);
    return 0;
}
