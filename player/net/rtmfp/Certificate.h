#pragma once

// An endpoint's certificate as the library keeps it: the option list as
// received or built, how much of it is canonical (the bytes before the first
// marker, which its fingerprint covers), its host name, where its static
// Diffie-Hellman keys lie and which groups it supports.

#include <cstdint>

#include "player/net/rtmfp/base/ByteBuffer.h"

namespace coreplayer::rtmfp {

class Certificate : public RefObject {
public:
    // Option types of a certificate.
    enum OptionType : uint8_t {
        kHostnameOption = 0x00,
        kAncillaryOption = 0x0a,
        kExtraRandomOption = 0x0e,
        kEphemeralGroupOption = 0x15,
        kStaticKeyOption = 0x1d,
    };
    enum Flags : uint8_t {
        kAcceptsAncillaryData = 0x01,
        kHasStaticKeys = 0x02,
        kSupportsGroup2 = 0x04,
        kSupportsGroup5 = 0x08,
        kSupportsGroup14 = 0x10,
    };

    ~Certificate() override;

    // Resets the record and reads the bytes; false for none or a malformed
    // list, after which the record is not to be used. An empty list is a
    // certificate with nothing in it.
    bool parse(const uint8_t* bytes, uint32_t length);
    bool parseFrom(const Certificate* other);

    // Only for a certificate with static keys, groups 2, 5 and 14.
    const uint8_t* staticKey(int32_t group, uint32_t* length) const;
    // Static keys decide when there are any: then a group is supported
    // exactly when there is a key for it.
    bool supportsGroup(int32_t group) const;
    // The preferred group when both support it, else the first of 14, 5
    // and 2 that both do; -1 for none.
    int32_t chooseGroup(const Certificate* other, int32_t preferred) const;

    const ByteBuffer& bytes() const { return m_bytes; }
    uint32_t canonicalLength() const { return m_canonicalLength; }
    // The last host name of the canonical part and a zero byte, or null.
    const ByteBuffer* hostname() const { return m_hostname; }
    uint8_t flags() const { return m_flags; }
    bool hasStaticKeys() const { return m_flags & kHasStaticKeys; }
    bool acceptsAncillaryData() const { return m_flags & kAcceptsAncillaryData; }

private:
    struct KeyPosition {
        uint32_t offset;
        uint32_t length;
    };

    void reset();
    bool readOption(const uint8_t* start, uint64_t type, const uint8_t* value, uint32_t valueLength);

    ByteBuffer m_bytes;
    uint32_t m_canonicalLength = 0;
    ByteBuffer* m_hostname = nullptr;
    // Groups 2, 5 and 14 in that order; a length of 0 is no key.
    KeyPosition m_keys[3] = {};
    uint8_t m_flags = 0;
};

} // namespace coreplayer::rtmfp
