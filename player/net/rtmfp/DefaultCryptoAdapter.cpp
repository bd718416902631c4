#include "player/net/rtmfp/DefaultCryptoAdapter.h"

#include <string.h>

#include "player/net/rtmfp/DiffieHellmanGroups.h"
#include "player/net/rtmfp/KeyComponent.h"
#include "player/net/rtmfp/LibraryInternals.h"
#include "player/net/rtmfp/base/ClibHooks.h"
#include "player/net/rtmfp/base/DefaultRandomSource.h"
#include "player/net/rtmfp/base/DiffieHellman.h"
#include "player/net/rtmfp/base/HmacSha256.h"
#include "player/net/rtmfp/base/RingPosition.h"
#include "player/net/rtmfp/base/Vlu.h"

namespace coreplayer::rtmfp {
namespace {

constexpr uint32_t kStaticPrivateKeyLength = 16;
constexpr uint8_t kCertificateGroups[] = {2, 5, 14};

// A list of a buffer's bytes that is never null, for parsing what may be
// empty.
const uint8_t* bytesOf(const ByteBuffer& buffer)
{
    static const uint8_t kNone = 0;
    return buffer.data() ? buffer.data() : &kNone;
}

uint32_t copyNonce(const uint8_t* nonce, uint8_t* buffer, uint32_t capacity)
{
    if (!buffer)
        return SessionCrypto::kNonceSize;
    const uint32_t count = capacity < SessionCrypto::kNonceSize ? capacity : SessionCrypto::kNonceSize;
    memcpy(buffer, nonce, count);
    return count;
}

bool isMode(int32_t mode)
{
    return mode >= SessionCrypto::kOfferOrDecline && mode <= SessionCrypto::kNeverOrRequire;
}

// A length of 0 asks for the default; any other must be one a peer
// accepts.
bool isHmacSendLength(int32_t length)
{
    return length == 0 ||
           (length >= int32_t(KeyComponent::kMinHmacLength) && length <= int32_t(KeyComponent::kMaxHmacLength));
}

// The settings with every value out of its range back at its default.
CryptoAdapterSettings checkedSettings(const CryptoAdapterSettings& settings)
{
    const CryptoAdapterSettings defaults;
    CryptoAdapterSettings checked = settings;
    if (settings.preferredGroup < 0 || !findDiffieHellmanGroup(uint64_t(settings.preferredGroup)))
        checked.preferredGroup = defaults.preferredGroup;
    if (!isHmacSendLength(settings.hmacSendLength))
        checked.hmacSendLength = defaults.hmacSendLength;
    for (int32_t CryptoAdapterSettings::*mode :
         {&CryptoAdapterSettings::hmacSendMode, &CryptoAdapterSettings::hmacReceiveMode,
          &CryptoAdapterSettings::sequenceSendMode, &CryptoAdapterSettings::sequenceReceiveMode}) {
        if (!isMode(settings.*mode))
            checked.*mode = defaults.*mode;
    }
    return checked;
}

} // namespace

bool DefaultCryptoAdapter::handOutBytes(const uint8_t* bytes, uint32_t length, bool zeroed, uint8_t** out, uint32_t* outLength)
{
    if (!out || !outLength)
        return false;
    auto* copy = static_cast<uint8_t*>(zeroed ? clibCalloc(length ? length : 1, 1) : clibAlloc(length));
    if (!copy)
        return false;
    if (length)
        memcpy(copy, bytes, length);
    *out = copy;
    *outLength = length;
    return true;
}

DefaultCryptoAdapter::DefaultCryptoAdapter(bool ephemeral, const char* hostname, RandomSource* randomSource,
                                           const CryptoAdapterSettings& settings)
    : m_settings(checkedSettings(settings))
{
    m_randomSource = randomSource ? static_cast<RandomSource*>(randomSource->retain()) : new DefaultRandomSource;
    buildOwnCertificate(ephemeral, hostname);
    if (m_ownCertificate.parse(bytesOf(m_ownCertificateBytes), m_ownCertificateBytes.length()))
        m_ownDiscriminator.setFromCertificate(&m_ownCertificate);
}

DefaultCryptoAdapter::~DefaultCryptoAdapter()
{
    releaseIfSet(m_defaultCrypto);
    if (m_staticPrivateKey) {
        explicit_bzero(m_staticPrivateKey->data(), m_staticPrivateKey->length());
        m_staticPrivateKey->release();
    }
    m_randomSource->release();
}

void DefaultCryptoAdapter::buildOwnCertificate(bool ephemeral, const char* hostname)
{
    if (ephemeral) {
        uint8_t extra[kExtraRandomLength];
        if (appendOption(Certificate::kAncillaryOption, nullptr, 0, &m_ownCertificateBytes) &&
            m_randomSource->fill(extra, sizeof extra) &&
            appendOption(Certificate::kExtraRandomOption, extra, sizeof extra, &m_ownCertificateBytes)) {
            for (uint8_t group : kCertificateGroups)
                appendOption(Certificate::kEphemeralGroupOption, &group, 1, &m_ownCertificateBytes);
        }
    } else {
        appendStaticKeyOption();
    }
    if (hostname)
        appendOption(Certificate::kHostnameOption, reinterpret_cast<const uint8_t*>(hostname),
                     uint32_t(strlen(hostname)), &m_ownCertificateBytes);
}

bool DefaultCryptoAdapter::appendStaticKeyOption()
{
    uint8_t key[kStaticPrivateKeyLength];
    if (!m_randomSource->fill(key, sizeof key)) {
        explicit_bzero(key, sizeof key);
        return false;
    }
    m_staticPrivateKey = new ByteBuffer;
    const bool kept = m_staticPrivateKey->appendBytes(key, sizeof key);
    explicit_bzero(key, sizeof key);
    if (!kept)
        return false;
    const DiffieHellmanGroup* group = findDiffieHellmanGroup(kStaticKeyGroup);
    DiffieHellman exchange;
    uint32_t publicLength = 0;
    const uint8_t* publicKey = nullptr;
    if (!exchange.setGenerator(group->generator) || !exchange.setPrime(group->prime, group->primeLength) ||
        !exchange.setPrivateKey(m_staticPrivateKey->data(), m_staticPrivateKey->length()) ||
        !(publicKey = exchange.publicKey(&publicLength)))
        return false;
    ByteBuffer value;
    return appendVlu(uint64_t(kStaticKeyGroup), &value) && value.appendBytes(publicKey, publicLength) &&
           appendOption(Certificate::kStaticKeyOption, value.data(), value.length(), &m_ownCertificateBytes);
}

uint32_t DefaultCryptoAdapter::copyNearNonce(uint8_t* buffer, uint32_t capacity, const SessionCrypto* crypto)
{
    return crypto ? copyNonce(crypto->nearNonce, buffer, capacity) : 0;
}

uint32_t DefaultCryptoAdapter::copyFarNonce(uint8_t* buffer, uint32_t capacity, const SessionCrypto* crypto)
{
    return crypto ? copyNonce(crypto->farNonce, buffer, capacity) : 0;
}

Certificate* DefaultCryptoAdapter::parseCertificate(const uint8_t* bytes, uint32_t length)
{
    auto* certificate = new Certificate;
    if (certificate->parse(bytes, length))
        return certificate;
    certificate->release();
    return nullptr;
}

void DefaultCryptoAdapter::releaseCertificate(Certificate* certificate)
{
    if (certificate && certificate != &m_ownCertificate)
        certificate->release();
}

bool DefaultCryptoAdapter::copyOwnCertificate(uint8_t** bytes, uint32_t* length)
{
    return handOutBytes(m_ownCertificateBytes.data(), m_ownCertificateBytes.length(), true, bytes, length);
}

bool DefaultCryptoAdapter::sign(const uint8_t*, uint32_t, uint8_t** signature, uint32_t* signatureLength)
{
    return handOutBytes(&kSignatureByte, 1, true, signature, signatureLength);
}

bool DefaultCryptoAdapter::verifySignature(const uint8_t*, uint32_t, const uint8_t*, uint32_t, const Certificate*)
{
    return true;
}

bool DefaultCryptoAdapter::acceptCertificate(const Certificate*, bool)
{
    return true;
}

SessionCrypto* DefaultCryptoAdapter::defaultSessionCrypto()
{
    if (m_defaultCrypto)
        return m_defaultCrypto;
    SessionCrypto* crypto = createSessionCrypto();
    if (!crypto)
        return nullptr;
    if (!crypto->setBothKeys(m_settings.startupKey.data())) {
        crypto->release();
        return nullptr;
    }
    m_defaultCrypto = crypto;
    return crypto;
}

void DefaultCryptoAdapter::releaseSessionCrypto(SessionCrypto* crypto)
{
    if (crypto && crypto != defaultSessionCrypto())
        crypto->release();
}

bool DefaultCryptoAdapter::encryptPacket(SessionCrypto* crypto, uint8_t* plaintext, uint32_t length,
                                         uint8_t* output, uint32_t* outLength)
{
    SessionCrypto* with = crypto ? crypto : defaultSessionCrypto();
    return with && with->encryptPacket(plaintext, length, output, outLength);
}

bool DefaultCryptoAdapter::decryptPacket(SessionCrypto* crypto, const uint8_t* packet, uint32_t length,
                                         uint8_t* output, uint32_t* outLength)
{
    SessionCrypto* with = crypto ? crypto : defaultSessionCrypto();
    return with && with->decryptPacket(packet, length, output, outLength);
}

int32_t DefaultCryptoAdapter::compareWithOwnCertificate(const Certificate* certificate)
{
    return certificate ? m_ownCertificateBytes.compare(&certificate->bytes()) : -1;
}

Certificate* DefaultCryptoAdapter::cloneCertificate(const Certificate* certificate)
{
    return certificate ? parseCertificate(bytesOf(certificate->bytes()), certificate->bytes().length()) : nullptr;
}

bool DefaultCryptoAdapter::certificatesEqual(const Certificate* a, const Certificate* b)
{
    return a && b && a->bytes().compare(&b->bytes()) == 0;
}

bool DefaultCryptoAdapter::randomBytes(uint8_t* buffer, uint32_t length)
{
    return m_randomSource->fill(buffer, length);
}

uint32_t DefaultCryptoAdapter::digestSize()
{
    return Sha256Context::kDigestSize;
}

bool DefaultCryptoAdapter::digest(const uint8_t* bytes, uint32_t length, uint8_t* output)
{
    return sha256(bytes, length, output);
}

bool DefaultCryptoAdapter::hmac(const uint8_t* key, uint32_t keyLength, const uint8_t* bytes, uint32_t length,
                                uint8_t* output)
{
    return hmacSha256(key, keyLength, bytes, length, output);
}

bool DefaultCryptoAdapter::encodeDiscriminator(const EndpointDiscriminator* discriminator, uint8_t** bytes,
                                               uint32_t* length)
{
    if (!bytes || !length)
        return false;
    if (!discriminator) {
        *bytes = nullptr;
        *length = 0;
        return true;
    }
    ByteBuffer encoded;
    return discriminator->encode(&encoded) &&
           handOutBytes(encoded.data(), encoded.length(), false, bytes, length);
}

bool DefaultCryptoAdapter::fingerprintDiscriminator(const Certificate* certificate, uint8_t** bytes,
                                                    uint32_t* length)
{
    if (!bytes || !length)
        return false;
    if (!certificate) {
        *bytes = nullptr;
        *length = 0;
        return true;
    }
    uint8_t fingerprint[Sha256Context::kDigestSize];
    ByteBuffer encoded;
    return sha256(certificate->bytes().data(), certificate->canonicalLength(), fingerprint) &&
           appendOption(EndpointDiscriminator::kFingerprintOption, fingerprint, sizeof fingerprint, &encoded) &&
           handOutBytes(encoded.data(), encoded.length(), false, bytes, length);
}

bool DefaultCryptoAdapter::selectsOwnCertificate(const uint8_t* bytes, uint32_t length)
{
    return discriminatorMatches(bytes, length, &m_ownCertificate);
}

bool DefaultCryptoAdapter::discriminatorMatches(const uint8_t* bytes, uint32_t length,
                                                const Certificate* certificate)
{
    return rtmfp::discriminatorMatches(bytes, length, certificate);
}

bool DefaultCryptoAdapter::digestToRingPosition(const uint8_t* bytes, uint32_t length, RingPosition* position)
{
    uint8_t digest[Sha256Context::kDigestSize];
    if (!bytes || !position || !sha256(bytes, length, digest))
        return false;
    position->fromBytes(digest);
    return true;
}

bool DefaultCryptoAdapter::ownRingPosition(RingPosition* position)
{
    uint8_t* discriminator = nullptr;
    uint32_t length = 0;
    if (!fingerprintDiscriminator(&m_ownCertificate, &discriminator, &length))
        return false;
    const bool placed = digestToRingPosition(discriminator, length, position);
    clibFree(discriminator);
    return placed;
}

SessionCrypto* DefaultCryptoAdapter::createSessionCrypto()
{
    return new SessionCrypto;
}

bool DefaultCryptoAdapter::isAuthenticatedPeer(const uint8_t* discriminator, uint32_t length,
                                               const Certificate* certificate)
{
    EndpointDiscriminator wanted;
    if (!certificate || !certificate->hasStaticKeys() || !wanted.parse(discriminator, length) ||
        !wanted.fingerprint())
        return false;
    bool hasKey = false;
    for (int32_t group : kCertificateGroups)
        hasKey = hasKey || certificate->staticKey(group, nullptr);
    return hasKey && rtmfp::discriminatorMatches(discriminator, length, certificate);
}

} // namespace coreplayer::rtmfp
