// Feeds arbitrary bytes, as a peer's handshake and packets bring them, to
// the peer-to-peer library's certificate, discriminator and key component
// readers and to packet decryption under the start-up key. Beyond memory
// safety: a certificate's canonical part and keys lie inside it and its copy
// is equal; a discriminator encodes to one that reads back the same; a
// component the responder answers leaves a keyed session; a packet that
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
#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapSettings.h"

namespace {

using namespace coreplayer::rtmfp;

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

DefaultCryptoAdapter* startAdapter()
{
    TVgc::GCHeap::init(TVgc::HeapSettings{});
    // Predictable keys make findings repeat; ephemeral mode answers keys in
    // the components.
    auto* source = new FallbackRandomSource;
    source->generator().setSeed(1);
    auto* adapter = new DefaultCryptoAdapter(true, "fuzz", source);
    source->release();
    return adapter;
}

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

void checkPacket(DefaultCryptoAdapter& adapter, const uint8_t* data, uint32_t size)
{
    std::vector<uint8_t> plain(size + 16);
    uint32_t length = 0;
    if (adapter.decryptPacket(nullptr, data, size, plain.data(), &length))
        require(length + 2 <= size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DefaultCryptoAdapter* adapter = startAdapter();
    if (!data || size > 0xFFFF)
        return 0;
    const auto length = uint32_t(size);
    checkCertificate(*adapter, data, length);
    checkDiscriminator(*adapter, data, length);
    checkComponent(*adapter, data, length);
    checkPacket(*adapter, data, length);
    return 0;
}
