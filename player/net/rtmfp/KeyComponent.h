#pragma once

// What a session key component says: the group, the sender's public key
// when it carries one, and its HMAC and sequence-number negotiation.

#include <cstdint>

namespace coreplayer::rtmfp {

struct KeyComponent {
    enum OptionType : uint8_t {
        kEphemeralKeyOption = 0x0d,
        kExtraRandomOption = 0x0e,
        kHmacOption = 0x1a,
        kStaticGroupOption = 0x1d,
        kSequenceOption = 0x1e,
    };
    // Flags of the negotiation options.
    enum Flags : uint8_t { kAccepts = 0x01, kOffers = 0x02, kInsists = 0x04 };
    // The HMAC lengths a component may offer or insist on.
    static constexpr uint32_t kMinHmacLength = 4;
    static constexpr uint32_t kMaxHmacLength = 32;

    // Markers and unknown types are skipped. Fails for a group outside the
    // table, a second key option, an HMAC length out of 4 to 32 when
    // offered or insisted on (any other when not), an empty negotiation
    // option, or a length that overruns the component.
    bool read(const uint8_t* bytes, uint32_t length);

    int32_t group = -1;
    const uint8_t* publicKey = nullptr;
    uint32_t publicKeyLength = 0;
    uint8_t hmacFlags = 0;
    uint32_t hmacLength = 0;
    uint8_t sequenceFlags = 0;

private:
    bool readKeyOption(uint64_t type, const uint8_t* value, uint32_t length);
    bool readHmacOption(const uint8_t* value, uint32_t length);

    bool m_sawKeyOption = false;
};

} // namespace coreplayer::rtmfp
