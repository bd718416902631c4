#pragma once

// Which certificate an initiator wants: most often its fingerprint (SHA-256
// of the certificate's canonical part, which is also the endpoint's peer
// identity), else a host name it must carry or its acceptance of ancillary
// data.

#include <cstdint>

#include "player/net/rtmfp/base/ByteBuffer.h"

namespace coreplayer::rtmfp {

class Certificate;

class EndpointDiscriminator : public RefObject {
public:
    enum OptionType : uint8_t {
        kHostnameOption = 0x00,
        kAncillaryDataOption = 0x0a,
        kFingerprintOption = 0x0f,
    };

    ~EndpointDiscriminator() override { clear(); }

    void clear();
    // Hexadecimal digits in pairs; a null text leaves no fingerprint, a
    // text that is no whole run of pairs fails and leaves none either.
    bool setFingerprintText(const char* text);
    bool setFingerprint(const uint8_t* bytes, uint32_t length);
    bool setAncillaryData(const uint8_t* bytes, uint32_t length);
    bool setRequiredHostname(const char* text);
    // The certificate's fingerprint, with its host name and its acceptance
    // of ancillary data.
    bool setFromCertificate(const Certificate* certificate);

    // A later option of a type replaces an earlier one; markers and other
    // types are skipped. What was read before a fault stays.
    bool parse(const uint8_t* bytes, uint32_t length);
    // Fingerprint, host name (without its zero byte), ancillary data, each
    // when present; on failure the buffer keeps its length.
    bool encode(ByteBuffer* buffer) const;

    // 64 lower-case hexadecimal digits of the fingerprint, kept until the
    // fingerprint changes; null without one.
    const char* peerIdText();

    const ByteBuffer* fingerprint() const { return m_fingerprint; }
    // The host name and a zero byte.
    const ByteBuffer* requiredHostname() const { return m_requiredHostname; }
    const ByteBuffer* ancillaryData() const { return m_ancillaryData; }

private:
    void clearFingerprint();

    ByteBuffer* m_fingerprint = nullptr;
    ByteBuffer* m_fingerprintText = nullptr;
    ByteBuffer* m_requiredHostname = nullptr;
    ByteBuffer* m_ancillaryData = nullptr;
};

// Whether the certificate is the one the discriminator bytes want: by
// fingerprint when they name one, else by host name and ancillary data (a
// discriminator with neither matches nothing).
bool discriminatorMatches(const uint8_t* bytes, uint32_t length, const Certificate* certificate);

} // namespace coreplayer::rtmfp
