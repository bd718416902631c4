#pragma once

// The library's one crypto adapter: certificates with a static group-2
// Diffie-Hellman key (or ephemeral keys in groups 2, 5 and 14), keys derived
// with HMAC-SHA-256 from the exchange and both key components, AES-128-CBC
// packets with a checksum or a truncated HMAC, optional sequence numbers.
//
// Signatures are the wire form peers speak and prove nothing: `sign` writes
// one fixed byte and `verifySignature` and `acceptCertificate` accept
// everything. The only identity the adapter vouches for is the one
// `isAuthenticatedPeer` reports.

#include <array>
#include <cstdint>

#include "player/net/rtmfp/Certificate.h"
#include "player/net/rtmfp/CryptoAdapter.h"
#include "player/net/rtmfp/EndpointDiscriminator.h"
#include "player/net/rtmfp/SessionCrypto.h"
#include "player/net/rtmfp/base/ByteBuffer.h"

namespace coreplayer::rtmfp {

class RandomSource;
struct DiffieHellmanGroup;
struct KeyComponent;

// How the adapter keys its sessions. HMAC and sequence numbers stay off by
// default, as every peer expects. The adapter keeps the default of any
// value out of its range: a mode outside 0 to 2, an HMAC send length other
// than 0 (the default) or 4 to 32, a preferred group outside the table.
struct CryptoAdapterSettings {
    // The key of start-up packets, before a session has keys of its own.
    // Every peer uses these same 16 bytes, so it only obscures those
    // packets; it protects nothing.
    using Key = std::array<uint8_t, SessionCrypto::kKeySize>;
    static constexpr Key kDefaultStartupKey = {'Q', 'm', '4', 'v', 'R', 'z', '8', 'k',
                                               'T', 'w', '2', 'n', 'H', 'x', '6', 'p'};

    Key startupKey = kDefaultStartupKey;
    int32_t preferredGroup = 2;
    // Ephemeral private keys of twice the group's length.
    bool doublePrivateKey = false;
    int32_t hmacSendMode = SessionCrypto::kOfferOrDecline;
    int32_t hmacSendLength = 10;
    int32_t hmacReceiveMode = SessionCrypto::kOfferOrDecline;
    int32_t sequenceSendMode = SessionCrypto::kOfferOrDecline;
    int32_t sequenceReceiveMode = SessionCrypto::kOfferOrDecline;
};

class DefaultCryptoAdapter : public CryptoAdapter {
public:
    static constexpr uint8_t kSignatureByte = 0x01;

    // Static-key mode unless ephemeral; a null source makes the adapter its
    // own default one. Building the certificate does not fail visibly: a
    // step that fails leaves it shorter.
    DefaultCryptoAdapter(bool ephemeral, const char* hostname, RandomSource* randomSource,
                         const CryptoAdapterSettings& settings = CryptoAdapterSettings());
    ~DefaultCryptoAdapter() override;

    bool makeInitiatorComponent(const Certificate* responder, SessionCrypto** crypto, uint8_t** component,
                                uint32_t* componentLength) override;
    bool makeResponderComponent(const Certificate* initiator, const uint8_t* initiatorComponent,
                                uint32_t initiatorLength, SessionCrypto** crypto, uint8_t** component,
                                uint32_t* componentLength) override;
    bool completeInitiatorKeying(const Certificate* responder, const uint8_t* component, uint32_t length,
                                 SessionCrypto* crypto) override;
    uint32_t copyNearNonce(uint8_t* buffer, uint32_t capacity, const SessionCrypto* crypto) override;
    uint32_t copyFarNonce(uint8_t* buffer, uint32_t capacity, const SessionCrypto* crypto) override;
    Certificate* parseCertificate(const uint8_t* bytes, uint32_t length) override;
    void releaseCertificate(Certificate* certificate) override;
    bool copyOwnCertificate(uint8_t** bytes, uint32_t* length) override;
    bool sign(const uint8_t* bytes, uint32_t length, uint8_t** signature, uint32_t* signatureLength) override;
    bool verifySignature(const uint8_t* bytes, uint32_t length, const uint8_t* signature, uint32_t signatureLength,
                         const Certificate* signer) override;
    bool acceptCertificate(const Certificate* certificate, bool responderSide) override;
    SessionCrypto* defaultSessionCrypto() override;
    void releaseSessionCrypto(SessionCrypto* crypto) override;
    bool encryptPacket(SessionCrypto* crypto, uint8_t* plaintext, uint32_t length, uint8_t* output,
                       uint32_t* outLength) override;
    bool decryptPacket(SessionCrypto* crypto, const uint8_t* packet, uint32_t length, uint8_t* output,
                       uint32_t* outLength) override;
    uint32_t nonceSize() override { return SessionCrypto::kNonceSize; }
    int32_t compareWithOwnCertificate(const Certificate* certificate) override;
    Certificate* cloneCertificate(const Certificate* certificate) override;
    bool certificatesEqual(const Certificate* a, const Certificate* b) override;
    bool randomBytes(uint8_t* buffer, uint32_t length) override;
    uint32_t digestSize() override;
    bool digest(const uint8_t* bytes, uint32_t length, uint8_t* output) override;
    bool hmac(const uint8_t* key, uint32_t keyLength, const uint8_t* bytes, uint32_t length,
              uint8_t* output) override;
    bool encodeDiscriminator(const EndpointDiscriminator* discriminator, uint8_t** bytes, uint32_t* length) override;
    bool fingerprintDiscriminator(const Certificate* certificate, uint8_t** bytes, uint32_t* length) override;
    bool selectsOwnCertificate(const uint8_t* bytes, uint32_t length) override;
    bool discriminatorMatches(const uint8_t* bytes, uint32_t length, const Certificate* certificate) override;
    bool digestToRingPosition(const uint8_t* bytes, uint32_t length, RingPosition* position) override;
    bool ownRingPosition(RingPosition* position) override;
    SessionCrypto* createSessionCrypto() override;
    bool isAuthenticatedPeer(const uint8_t* discriminator, uint32_t length, const Certificate* certificate) override;

    // The own peer identity: 64 lower-case hexadecimal digits.
    const char* peerIdText() { return m_ownDiscriminator.peerIdText(); }
    const Certificate& ownCertificate() const { return m_ownCertificate; }
    const CryptoAdapterSettings& settings() const { return m_settings; }

private:
    // A new block from the hooks with the bytes, zeroed first when asked.
    static bool handOutBytes(const uint8_t* bytes, uint32_t length, bool zeroed, uint8_t** out, uint32_t* outLength);
    void buildOwnCertificate(bool ephemeral, const char* hostname);
    bool appendStaticKeyOption();
    SessionCrypto* newSessionCrypto();
    bool startKeyAgreement(SessionCrypto* crypto, const DiffieHellmanGroup* group, bool ephemeral);
    bool appendNegotiation(const SessionCrypto* crypto, ByteBuffer* component) const;
    bool negotiateAsResponder(SessionCrypto* crypto, const KeyComponent& initiator) const;
    // Everything of the responder's keying but the derivation, which needs
    // the peer key it finds.
    bool respond(SessionCrypto* crypto, const Certificate* initiator, const uint8_t* initiatorComponent,
                 uint32_t initiatorLength, const uint8_t** peerKey, uint32_t* peerKeyLength);
    bool deriveKeys(SessionCrypto* crypto, const uint8_t* peerKey, uint32_t peerKeyLength) const;

    ByteBuffer* m_staticPrivateKey = nullptr;
    ByteBuffer m_ownCertificateBytes;
    RandomSource* m_randomSource = nullptr;
    SessionCrypto* m_defaultCrypto = nullptr;
    EndpointDiscriminator m_ownDiscriminator;
    Certificate m_ownCertificate;
    CryptoAdapterSettings m_settings;
};

} // namespace coreplayer::rtmfp
