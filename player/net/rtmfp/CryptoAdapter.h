#pragma once

// Every cryptographic decision of the library goes through this interface:
// session keying, nonces, certificates and signatures, packet protection,
// random bytes, digests, discriminators and ring positions. Bytes an
// operation hands back as new come from the allocation hooks (zeroed for
// certificates, components and signatures) and are the caller's to free
// with clibFree; a failed operation hands back nothing to free.

#include <cstdint>

#include "player/net/rtmfp/base/RefObject.h"

namespace coreplayer::rtmfp {

class Certificate;
class EndpointDiscriminator;
class RingPosition;
class SessionCrypto;

class CryptoAdapter : public RefObject {
public:
    ~CryptoAdapter() override;

    // The initiator's key component for the responder's certificate, and
    // the new session crypto (the caller's reference) it belongs to.
    virtual bool makeInitiatorComponent(const Certificate* responder, SessionCrypto** crypto, uint8_t** component,
                                        uint32_t* componentLength) = 0;
    // The responder's answer to an initiator's component, with the session
    // crypto already keyed.
    virtual bool makeResponderComponent(const Certificate* initiator, const uint8_t* initiatorComponent,
                                        uint32_t initiatorLength, SessionCrypto** crypto, uint8_t** component,
                                        uint32_t* componentLength) = 0;
    // Keys the initiator's session crypto from the responder's answer.
    virtual bool completeInitiatorKeying(const Certificate* responder, const uint8_t* component, uint32_t length,
                                         SessionCrypto* crypto) = 0;
    // With a buffer, min(capacity, 32) bytes copied and their count; with
    // none, 32; with no session crypto, 0.
    virtual uint32_t copyNearNonce(uint8_t* buffer, uint32_t capacity, const SessionCrypto* crypto) = 0;
    virtual uint32_t copyFarNonce(uint8_t* buffer, uint32_t capacity, const SessionCrypto* crypto) = 0;
    // Null when the bytes are no well-formed option list.
    virtual Certificate* parseCertificate(const uint8_t* bytes, uint32_t length) = 0;
    // The adapter's own certificate is never released.
    virtual void releaseCertificate(Certificate* certificate) = 0;
    virtual bool copyOwnCertificate(uint8_t** bytes, uint32_t* length) = 0;
    virtual bool sign(const uint8_t* bytes, uint32_t length, uint8_t** signature, uint32_t* signatureLength) = 0;
    virtual bool verifySignature(const uint8_t* bytes, uint32_t length, const uint8_t* signature,
                                 uint32_t signatureLength, const Certificate* signer) = 0;
    virtual bool acceptCertificate(const Certificate* certificate, bool responderSide) = 0;
    // Borrowed; made on first use, null when it cannot be made.
    virtual SessionCrypto* defaultSessionCrypto() = 0;
    // The default session crypto is never released.
    virtual void releaseSessionCrypto(SessionCrypto* crypto) = 0;
    // A null session crypto is the default one.
    virtual bool encryptPacket(SessionCrypto* crypto, uint8_t* plaintext, uint32_t length, uint8_t* output,
                               uint32_t* outLength) = 0;
    virtual bool decryptPacket(SessionCrypto* crypto, const uint8_t* packet, uint32_t length, uint8_t* output,
                               uint32_t* outLength) = 0;
    virtual uint32_t nonceSize() = 0;
    // -1, 0 or 1 by the certificates' bytes; -1 for no certificate.
    virtual int32_t compareWithOwnCertificate(const Certificate* certificate) = 0;
    virtual Certificate* cloneCertificate(const Certificate* certificate) = 0;
    virtual bool certificatesEqual(const Certificate* a, const Certificate* b) = 0;
    virtual bool randomBytes(uint8_t* buffer, uint32_t length) = 0;
    virtual uint32_t digestSize() = 0;
    virtual bool digest(const uint8_t* bytes, uint32_t length, uint8_t* output) = 0;
    virtual bool hmac(const uint8_t* key, uint32_t keyLength, const uint8_t* bytes, uint32_t length,
                      uint8_t* output) = 0;
    // No discriminator gives true with no bytes.
    virtual bool encodeDiscriminator(const EndpointDiscriminator* discriminator, uint8_t** bytes,
                                     uint32_t* length) = 0;
    // The discriminator naming only the certificate's fingerprint; no
    // certificate gives true with no bytes.
    virtual bool fingerprintDiscriminator(const Certificate* certificate, uint8_t** bytes, uint32_t* length) = 0;
    virtual bool selectsOwnCertificate(const uint8_t* bytes, uint32_t length) = 0;
    virtual bool discriminatorMatches(const uint8_t* bytes, uint32_t length, const Certificate* certificate) = 0;
    // SHA-256 of the bytes as a 256-bit big-endian number.
    virtual bool digestToRingPosition(const uint8_t* bytes, uint32_t length, RingPosition* position) = 0;
    virtual bool ownRingPosition(RingPosition* position) = 0;
    // A new, unkeyed session crypto.
    virtual SessionCrypto* createSessionCrypto() = 0;
    // Whether the far end proved the identity it was reached by: signatures
    // prove nothing, so only a certificate with static keys (which the
    // session keys then depend on) reached through a discriminator that
    // names its fingerprint counts.
    virtual bool isAuthenticatedPeer(const uint8_t* discriminator, uint32_t length,
                                     const Certificate* certificate) = 0;
};

} // namespace coreplayer::rtmfp
