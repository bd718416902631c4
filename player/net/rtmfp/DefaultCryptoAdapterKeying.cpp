// Session keying: the two key components, the negotiation of HMACs and
// sequence numbers they carry, and the keys derived from the exchange.

#include <initializer_list>
#include <string.h>

#include "player/net/rtmfp/DefaultCryptoAdapter.h"
#include "player/net/rtmfp/DiffieHellmanGroups.h"
#include "player/net/rtmfp/KeyComponent.h"
#include "player/net/rtmfp/LibraryInternals.h"
#include "player/net/rtmfp/base/AesCipher.h"
#include "player/net/rtmfp/base/ClibHooks.h"
#include "player/net/rtmfp/base/DiffieHellman.h"
#include "player/net/rtmfp/base/HmacSha256.h"
#include "player/net/rtmfp/base/RandomSource.h"
#include "player/net/rtmfp/base/RangeSet.h"
#include "player/net/rtmfp/base/Vlu.h"

namespace coreplayer::rtmfp {
namespace {

constexpr int32_t kDefaultHmacLength = 10;

// The negotiation flags a component sends for a pair of modes.
uint8_t negotiationFlags(int32_t sendMode, int32_t receiveMode)
{
    uint8_t flags = 0;
    if (receiveMode == SessionCrypto::kInsistOrAccept || receiveMode == SessionCrypto::kNeverOrRequire)
        flags |= KeyComponent::kAccepts;
    if (sendMode == SessionCrypto::kOfferOrDecline)
        flags |= KeyComponent::kOffers;
    if (sendMode == SessionCrypto::kInsistOrAccept)
        flags |= KeyComponent::kInsists;
    return flags;
}

bool acceptsOrRequires(int32_t receiveMode)
{
    return receiveMode == SessionCrypto::kInsistOrAccept || receiveMode == SessionCrypto::kNeverOrRequire;
}

bool appendRandomOption(RandomSource* source, ByteBuffer* component)
{
    uint8_t extra[kExtraRandomLength];
    return source->fill(extra, sizeof extra) &&
           appendOption(KeyComponent::kExtraRandomOption, extra, sizeof extra, component);
}

bool appendEphemeralKeyOption(SessionCrypto* crypto, ByteBuffer* component)
{
    uint32_t keyLength = 0;
    const uint8_t* key = crypto->keyAgreement->publicKey(&keyLength);
    ByteBuffer value;
    return key && appendVlu(uint64_t(crypto->group), &value) && value.appendBytes(key, keyLength) &&
           appendOption(KeyComponent::kEphemeralKeyOption, value.data(), value.length(), component);
}

// HMAC-SHA-256 of one buffer's bytes under another's.
bool macOf(const ByteBuffer* key, const ByteBuffer* message, uint8_t out[HmacSha256::kDigestSize])
{
    return hmacSha256(key->data(), key->length(), message->data(), message->length(), out);
}

// The keys, MAC keys and nonces of a session from the shared secret Z:
// each way's key is HMAC(Z, HMAC(one component, the other)), a MAC key is
// HMAC(Z, the key of its way), a nonce HMAC(Z, a component).
bool keyFromSecret(SessionCrypto* crypto, const uint8_t* secret, uint32_t secretLength)
{
    constexpr uint32_t kMac = HmacSha256::kDigestSize;
    uint8_t t1[kMac], t2[kMac], encryptKey[kMac], decryptKey[kMac], macKey[kMac];
    bool derived = macOf(crypto->farComponent, crypto->nearComponent, t1) &&
                   macOf(crypto->nearComponent, crypto->farComponent, t2) &&
                   hmacSha256(secret, secretLength, t1, kMac, encryptKey) &&
                   hmacSha256(secret, secretLength, t2, kMac, decryptKey) && crypto->ensureCiphers() &&
                   crypto->encryptCipher->setKey(encryptKey, AesCipher::kKey128, false) &&
                   crypto->decryptCipher->setKey(decryptKey, AesCipher::kKey128, true);
    if (derived && crypto->sendHmac)
        derived = hmacSha256(secret, secretLength, encryptKey, kMac, macKey) && crypto->sendHmac->setKey(macKey, kMac);
    if (derived && crypto->receiveHmac)
        derived =
            hmacSha256(secret, secretLength, decryptKey, kMac, macKey) && crypto->receiveHmac->setKey(macKey, kMac);
    derived = derived &&
              hmacSha256(secret, secretLength, crypto->nearComponent->data(), crypto->nearComponent->length(),
                         crypto->nearNonce) &&
              hmacSha256(secret, secretLength, crypto->farComponent->data(), crypto->farComponent->length(),
                         crypto->farNonce);
    for (uint8_t* key : {t1, t2, encryptKey, decryptKey, macKey})
        explicit_bzero(key, kMac);
    return derived;
}

// What the initiator agrees to on reading the responder's component. A
// refused component leaves the session as it was, so it is worked out
// apart from the session and taken only when keying goes on.
struct InitiatorTerms {
    int32_t hmacSendMode = 0;
    int32_t hmacSendLength = 0;
    int32_t hmacReceiveMode = 0;
    int32_t hmacReceiveLength = 0;
    int32_t sequenceSendMode = 0;
    int32_t sequenceReceiveMode = 0;
    bool numbersReceived = false;
};

bool negotiateAsInitiator(const SessionCrypto& crypto, const KeyComponent& responder, InitiatorTerms* terms)
{
    terms->hmacSendMode = crypto.hmacSendMode;
    terms->hmacSendLength = crypto.hmacSendLength;
    terms->hmacReceiveMode = crypto.hmacReceiveMode;
    terms->sequenceSendMode = crypto.sequenceSendMode;
    terms->sequenceReceiveMode = crypto.sequenceReceiveMode;

    const uint8_t f = responder.hmacFlags;
    const uint32_t length = responder.hmacLength;
    if (length == 0 && terms->hmacReceiveMode == SessionCrypto::kNeverOrRequire)
        return false;
    if (terms->hmacSendLength && !(f & KeyComponent::kAccepts) &&
        terms->hmacSendMode != SessionCrypto::kInsistOrAccept)
        terms->hmacSendLength = 0;
    else if (terms->hmacSendLength)
        terms->hmacSendMode = SessionCrypto::kInsistOrAccept;
    terms->hmacReceiveLength = int32_t(length);
    if (length)
        terms->hmacReceiveMode = SessionCrypto::kNeverOrRequire;

    const uint8_t g = responder.sequenceFlags;
    if (!(g & KeyComponent::kInsists) && terms->sequenceReceiveMode == SessionCrypto::kNeverOrRequire)
        return false;
    if ((g & KeyComponent::kAccepts) && terms->sequenceSendMode == SessionCrypto::kNeverOrRequire)
        return false;
    if (g & KeyComponent::kInsists) {
        terms->numbersReceived = true;
        terms->sequenceReceiveMode = SessionCrypto::kNeverOrRequire;
    }
    const bool sends = (g & KeyComponent::kAccepts) || terms->sequenceSendMode == SessionCrypto::kInsistOrAccept;
    terms->sequenceSendMode = sends ? SessionCrypto::kInsistOrAccept : SessionCrypto::kNeverOrRequire;
    return true;
}

void adoptTerms(SessionCrypto* crypto, const InitiatorTerms& terms)
{
    crypto->hmacSendMode = terms.hmacSendMode;
    crypto->hmacSendLength = terms.hmacSendLength;
    crypto->hmacReceiveMode = terms.hmacReceiveMode;
    crypto->hmacReceiveLength = terms.hmacReceiveLength;
    crypto->sequenceSendMode = terms.sequenceSendMode;
    crypto->sequenceReceiveMode = terms.sequenceReceiveMode;
    if (terms.hmacSendLength)
        crypto->sendHmac = new HmacSha256;
    if (terms.hmacReceiveLength)
        crypto->receiveHmac = new HmacSha256;
    if (terms.numbersReceived)
        crypto->receivedSequences = new RangeSet;
}

} // namespace

SessionCrypto* DefaultCryptoAdapter::newSessionCrypto()
{
    SessionCrypto* crypto = createSessionCrypto();
    if (!crypto)
        return nullptr;
    crypto->hmacSendMode = m_settings.hmacSendMode;
    crypto->hmacSendLength = m_settings.hmacSendLength;
    crypto->hmacReceiveMode = m_settings.hmacReceiveMode;
    crypto->sequenceSendMode = m_settings.sequenceSendMode;
    crypto->sequenceReceiveMode = m_settings.sequenceReceiveMode;
    if (crypto->hmacSendMode == SessionCrypto::kNeverOrRequire)
        crypto->hmacSendLength = 0;
    else if (crypto->hmacSendLength == 0)
        crypto->hmacSendLength = kDefaultHmacLength;
    return crypto;
}

bool DefaultCryptoAdapter::startKeyAgreement(SessionCrypto* crypto, const DiffieHellmanGroup* group, bool ephemeral)
{
    if (!group)
        return false;
    auto* exchange = new DiffieHellman;
    crypto->keyAgreement = exchange;
    crypto->group = group->number;
    if (!exchange->setGenerator(group->generator) || !exchange->setPrime(group->prime, group->primeLength))
        return false;
    if (!ephemeral)
        return m_staticPrivateKey &&
               exchange->setPrivateKey(m_staticPrivateKey->data(), m_staticPrivateKey->length());
    const uint32_t keyLength = group->privateKeyLength * (m_settings.doublePrivateKey ? 2 : 1);
    return exchange->generatePrivateKey(keyLength, m_randomSource);
}

bool DefaultCryptoAdapter::appendNegotiation(const SessionCrypto* crypto, ByteBuffer* component) const
{
    const uint8_t hmac[2] = {negotiationFlags(crypto->hmacSendMode, crypto->hmacReceiveMode),
                             uint8_t(crypto->hmacSendLength & 0x7F)};
    const uint8_t sequence = negotiationFlags(crypto->sequenceSendMode, crypto->sequenceReceiveMode);
    return appendOption(KeyComponent::kHmacOption, hmac, sizeof hmac, component) &&
           appendOption(KeyComponent::kSequenceOption, &sequence, 1, component);
}

bool DefaultCryptoAdapter::makeInitiatorComponent(const Certificate* responder, SessionCrypto** crypto,
                                                  uint8_t** component, uint32_t* componentLength)
{
    if (!responder || !crypto)
        return false;
    SessionCrypto* made = newSessionCrypto();
    if (!made)
        return false;
    auto* near = new ByteBuffer;
    made->nearComponent = near;
    bool built;
    if (m_staticPrivateKey) {
        const uint8_t group = kStaticKeyGroup;
        built = responder->supportsGroup(kStaticKeyGroup) &&
                appendOption(KeyComponent::kStaticGroupOption, &group, 1, near) &&
                appendRandomOption(m_randomSource, near) &&
                startKeyAgreement(made, findDiffieHellmanGroup(kStaticKeyGroup), false);
    } else {
        const int32_t group = m_ownCertificate.chooseGroup(responder, m_settings.preferredGroup);
        built = group >= 0 && startKeyAgreement(made, findDiffieHellmanGroup(uint64_t(group)), true) &&
                appendEphemeralKeyOption(made, near);
    }
    if (!built || !appendNegotiation(made, near) ||
        !handOutBytes(near->data(), near->length(), true, component, componentLength)) {
        made->release();
        return false;
    }
    *crypto = made;
    return true;
}

bool DefaultCryptoAdapter::negotiateAsResponder(SessionCrypto* crypto, const KeyComponent& initiator) const
{
    const uint8_t f = initiator.hmacFlags;
    uint32_t length = initiator.hmacLength;
    const bool peerSends = f & (KeyComponent::kOffers | KeyComponent::kInsists);
    if ((length == 0 || !peerSends) && crypto->hmacReceiveMode == SessionCrypto::kNeverOrRequire)
        return false;
    if (length && !(f & KeyComponent::kInsists) && !acceptsOrRequires(crypto->hmacReceiveMode))
        length = 0;
    crypto->hmacReceiveLength = int32_t(length);
    if (crypto->hmacSendLength == 0) {
        crypto->hmacSendMode = SessionCrypto::kNeverOrRequire;
    } else if (!(f & KeyComponent::kAccepts) && crypto->hmacSendMode != SessionCrypto::kInsistOrAccept) {
        crypto->hmacSendLength = 0;
        crypto->hmacSendMode = SessionCrypto::kNeverOrRequire;
    } else {
        crypto->hmacSendMode = SessionCrypto::kInsistOrAccept;
        crypto->sendHmac = new HmacSha256;
    }
    if (crypto->hmacReceiveLength) {
        crypto->hmacReceiveMode = SessionCrypto::kNeverOrRequire;
        crypto->receiveHmac = new HmacSha256;
    }

    const uint8_t g = initiator.sequenceFlags;
    if (!(g & (KeyComponent::kOffers | KeyComponent::kInsists)) &&
        crypto->sequenceReceiveMode == SessionCrypto::kNeverOrRequire)
        return false;
    if ((g & KeyComponent::kInsists) || ((g & KeyComponent::kOffers) && acceptsOrRequires(crypto->sequenceReceiveMode))) {
        crypto->receivedSequences = new RangeSet;
        crypto->sequenceReceiveMode = SessionCrypto::kNeverOrRequire;
    } else {
        crypto->sequenceReceiveMode = SessionCrypto::kOfferOrDecline;
    }
    const bool sends = crypto->sequenceSendMode == SessionCrypto::kInsistOrAccept ||
                       (crypto->sequenceSendMode == SessionCrypto::kOfferOrDecline && (g & KeyComponent::kAccepts));
    crypto->sequenceSendMode = sends ? SessionCrypto::kInsistOrAccept : SessionCrypto::kNeverOrRequire;
    return true;
}

bool DefaultCryptoAdapter::respond(SessionCrypto* crypto, const Certificate* initiator,
                                   const uint8_t* initiatorComponent, uint32_t initiatorLength,
                                   const uint8_t** peerKey, uint32_t* peerKeyLength)
{
    crypto->farComponent = copyOf(initiatorComponent, initiatorLength);
    KeyComponent offered;
    if (!crypto->farComponent || !offered.read(initiatorComponent, initiatorLength) || offered.group < 0)
        return false;
    const DiffieHellmanGroup* group = findDiffieHellmanGroup(uint64_t(offered.group));
    if (!m_ownCertificate.supportsGroup(offered.group) || !initiator->supportsGroup(offered.group) ||
        (!offered.publicKey && !initiator->hasStaticKeys()) || !negotiateAsResponder(crypto, offered))
        return false;
    auto* near = new ByteBuffer;
    crypto->nearComponent = near;
    *peerKeyLength = offered.publicKeyLength;
    *peerKey = initiator->hasStaticKeys() ? initiator->staticKey(offered.group, peerKeyLength) : offered.publicKey;
    if (!appendNegotiation(crypto, near) || !*peerKey || *peerKeyLength == 0)
        return false;
    return m_staticPrivateKey
               ? startKeyAgreement(crypto, group, false) && appendRandomOption(m_randomSource, near)
               : startKeyAgreement(crypto, group, true) && appendEphemeralKeyOption(crypto, near);
}

bool DefaultCryptoAdapter::makeResponderComponent(const Certificate* initiator, const uint8_t* initiatorComponent,
                                                  uint32_t initiatorLength, SessionCrypto** crypto,
                                                  uint8_t** component, uint32_t* componentLength)
{
    if (!initiator || !crypto || !component || !componentLength || (!initiatorComponent && initiatorLength))
        return false;
    SessionCrypto* made = newSessionCrypto();
    if (!made)
        return false;
    const uint8_t* peerKey = nullptr;
    uint32_t peerKeyLength = 0;
    uint8_t* answer = nullptr;
    uint32_t answerLength = 0;
    // The component is handed out before keying, which drops it.
    if (!respond(made, initiator, initiatorComponent, initiatorLength, &peerKey, &peerKeyLength) ||
        !handOutBytes(made->nearComponent->data(), made->nearComponent->length(), true, &answer, &answerLength)) {
        made->release();
        return false;
    }
    if (!deriveKeys(made, peerKey, peerKeyLength)) {
        clibFree(answer);
        made->release();
        return false;
    }
    *crypto = made;
    *component = answer;
    *componentLength = answerLength;
    return true;
}

bool DefaultCryptoAdapter::completeInitiatorKeying(const Certificate* responder, const uint8_t* component,
                                                   uint32_t length, SessionCrypto* crypto)
{
    if (!responder || !crypto || !crypto->keyAgreement || !crypto->nearComponent || (!component && length))
        return false;
    KeyComponent answer;
    InitiatorTerms terms;
    if (!answer.read(component, length) || !negotiateAsInitiator(*crypto, answer, &terms))
        return false;
    uint32_t peerKeyLength = answer.publicKeyLength;
    const uint8_t* peerKey =
        responder->hasStaticKeys() ? responder->staticKey(crypto->group, &peerKeyLength) : answer.publicKey;
    ByteBuffer* far = peerKey && peerKeyLength ? copyOf(component, length) : nullptr;
    if (!far)
        return false;
    // Keying ends here whatever the derivation gives, so the session takes
    // the terms only once.
    releaseIfSet(crypto->farComponent);
    crypto->farComponent = far;
    adoptTerms(crypto, terms);
    return deriveKeys(crypto, peerKey, peerKeyLength);
}

bool DefaultCryptoAdapter::deriveKeys(SessionCrypto* crypto, const uint8_t* peerKey, uint32_t peerKeyLength) const
{
    DiffieHellman* exchange = crypto->keyAgreement;
    uint32_t secretLength = 0;
    const uint8_t* secret = nullptr;
    const bool derived = exchange && crypto->nearComponent && crypto->farComponent &&
                         exchange->computeSharedSecret(peerKey, peerKeyLength) &&
                         (secret = exchange->sharedSecret(&secretLength)) &&
                         keyFromSecret(crypto, secret, secretLength);
    // Keying ends here, keyed or refused (a peer value the exchange will
    // not take too): the session answers no further component.
    drop(crypto->keyAgreement);
    drop(crypto->nearComponent);
    drop(crypto->farComponent);
    return derived;
}

} // namespace coreplayer::rtmfp
