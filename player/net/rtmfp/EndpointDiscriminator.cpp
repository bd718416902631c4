/*
 * Builds, reads, writes and compares the description of the certificate an initiator wants. An
 * object can be filled from single values, from a certificate or from option bytes, and it owns
 * the buffers it keeps for these. The digits peerIdText() returns are derived from the fingerprint
 * on demand, so both are dropped together. discriminatorMatches() ties the pieces together: it
 * parses the wanted bytes into one object, fills another from the certificate and compares the
 * two.
 */
#include "player/net/rtmfp/EndpointDiscriminator.h"

#include <string.h>

#include "player/net/rtmfp/Certificate.h"
#include "player/net/rtmfp/LibraryInternals.h"
#include "player/net/rtmfp/OptionReader.h"
#include "player/net/rtmfp/base/Sha256Context.h"
#include "player/net/rtmfp/base/Vlu.h"

namespace coreplayer::rtmfp {
namespace {

// Takes over the caller's reference to value. The argument is built before the call, so a copy is
// complete by the time the old buffer is released; a null value just empties the field.
void replace(ByteBuffer*& field, ByteBuffer* value)
{
    releaseIfSet(field);
    field = value;
}

} // namespace

// The digits are a cache of the fingerprint. If they outlived it, peerIdText() would go on
// returning the identity of the previous fingerprint.
void EndpointDiscriminator::clearFingerprint()
{
    drop(m_fingerprint);
    drop(m_fingerprintText);
}

void EndpointDiscriminator::clear()
{
    clearFingerprint();
    drop(m_requiredHostname);
    drop(m_ancillaryData);
}

// The old fingerprint goes before the text is read, so a failure cannot leave it in place. The
// text "0aff" gives the two bytes 0x0a and 0xff.
bool EndpointDiscriminator::setFingerprintText(const char* text)
{
    clearFingerprint();
    if (!text)
        return true;
    auto* bytes = new ByteBuffer;
    if (!bytes->appendHexText(text)) {
        bytes->release();
        return false;
    }
    m_fingerprint = bytes;
    return true;
}

// Any length is taken, not just that of a SHA-256 digest; a fingerprint of another length simply
// equals no certificate's digest later. Null bytes leave no fingerprint and still count as
// success.
bool EndpointDiscriminator::setFingerprint(const uint8_t* bytes, uint32_t length)
{
    clearFingerprint();
    if (bytes)
        m_fingerprint = copyOf(bytes, length, false);
    return true;
}

bool EndpointDiscriminator::setAncillaryData(const uint8_t* bytes, uint32_t length)
{
    replace(m_ancillaryData, bytes ? copyOf(bytes, length, false) : nullptr);
    return true;
}

bool EndpointDiscriminator::setRequiredHostname(const char* text)
{
    // The last argument asks for a closing zero byte: "host" has length 4 and is stored as 5
    // bytes. encode() relies on that extra byte when it subtracts one.
    replace(m_requiredHostname,
            text ? copyOf(reinterpret_cast<const uint8_t*>(text), uint32_t(strlen(text)), true) : nullptr);
    return true;
}

// Only the first canonicalLength() bytes of the certificate are hashed, so whatever follows them
// does not change the identity. Everything held is cleared first, and a missing certificate or
// failed hash leaves the object empty.
bool EndpointDiscriminator::setFromCertificate(const Certificate* certificate)
{
    clear();
    uint8_t digest[Sha256Context::kDigestSize];
    if (!certificate || !sha256(certificate->bytes().data(), certificate->canonicalLength(), digest))
        return false;
    m_fingerprint = copyOf(digest, sizeof(digest), false);
    // An empty buffer stands for acceptance. discriminatorMatches() tests only whether the buffer
    // is there, not what is in it.
    if (certificate->acceptsAncillaryData())
        m_ancillaryData = new ByteBuffer;
    // No zero byte is added here, so the certificate's buffer must already end with one. Otherwise
    // the name would not equal a parsed one, and encode() would cut off its last character.
    if (const ByteBuffer* hostname = certificate->hostname())
        m_requiredHostname = copyOf(hostname->data(), hostname->length(), false);
    return m_fingerprint != nullptr;
}

bool EndpointDiscriminator::parse(const uint8_t* bytes, uint32_t length)
{
    clear();
    if (!bytes)
        return false;
    OptionReader reader(bytes, length);
    Option option;
    for (;;) {
        switch (reader.next(option)) {
        case OptionReader::kEnd:
            return true;
        case OptionReader::kMalformed:
            return false;
        case OptionReader::kOption:
            break;
        }
        if (option.isMarker)
            continue;
        switch (option.type) {
        case kFingerprintOption:
            // Goes through the setter rather than replace(), because the cached digits must be
            // dropped along with the old fingerprint.
            setFingerprint(option.value, option.valueLength);
            break;
        case kAncillaryDataOption:
            replace(m_ancillaryData, copyOf(option.value, option.valueLength, false));
            break;
        case kHostnameOption:
            replace(m_requiredHostname, copyOf(option.value, option.valueLength, true));
            break;
        default:
            break;
        }
    }
}

// With no field set this succeeds and writes nothing.
bool EndpointDiscriminator::encode(ByteBuffer* buffer) const
{
    if (!buffer)
        return false;
    const uint32_t before = buffer->length();
    // The chain stops at the first option that does not fit, which may come after others were
    // already written; restoring the length below takes those back. The host name goes out without
    // its zero byte, so the 5 stored bytes of "host" become 4.
    const bool written =
        (!m_fingerprint || appendOption(kFingerprintOption, m_fingerprint->data(), m_fingerprint->length(), buffer)) &&
        (!m_requiredHostname || appendOption(kHostnameOption, m_requiredHostname->data(),
                                             m_requiredHostname->length() - 1, buffer)) &&
        (!m_ancillaryData ||
         appendOption(kAncillaryDataOption, m_ancillaryData->data(), m_ancillaryData->length(), buffer));
    if (!written)
        buffer->setLength(before);
    return written;
}

// The pointer belongs to this object and must not be used after the fingerprint is changed or the
// object is destroyed.
const char* EndpointDiscriminator::peerIdText()
{
    if (!m_fingerprint)
        return nullptr;
    if (!m_fingerprintText) {
        auto* text = new ByteBuffer;
        // The extra byte ends the digits, so that the buffer can be read as a C string: a 32-byte
        // digest takes 64 digits and this one byte. The cache is set only once both appends
        // succeed.
        if (!text->appendAsHex(*m_fingerprint) || !text->appendBytes(nullptr, 1)) {
            text->release();
            return nullptr;
        }
        m_fingerprintText = text;
    }
    return reinterpret_cast<const char*>(m_fingerprintText->data());
}

bool discriminatorMatches(const uint8_t* bytes, uint32_t length, const Certificate* certificate)
{
    EndpointDiscriminator wanted;
    EndpointDiscriminator offered;
    if (!wanted.parse(bytes, length) || !offered.setFromCertificate(certificate))
        return false;
    // A fingerprint decides alone. A host name or ancillary data sent along with it is not looked
    // at.
    if (const ByteBuffer* fingerprint = wanted.fingerprint())
        return fingerprint->equals(offered.fingerprint());
    bool matches = false;
    if (const ByteBuffer* hostname = wanted.requiredHostname()) {
        if (!hostname->equals(offered.requiredHostname()))
            return false;
        matches = true;
    }
    // A host name that differs has already returned, so this assignment can overwrite the result
    // without losing a refusal. With an equal host name and ancillary data wanted, a certificate
    // that does not accept ancillary data still fails.
    if (wanted.ancillaryData())
        matches = offered.ancillaryData() != nullptr;
    return matches;
}

} // namespace coreplayer::rtmfp
