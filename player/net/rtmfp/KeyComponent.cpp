/*
 * Parses a session key component by walking its option list and filling the public fields as
 * options arrive, stopping at the first one it cannot accept. The two helpers store nothing until
 * their whole option has passed. A false result can still leave fields from earlier options set,
 * so they count only after true. publicKey points into the caller's bytes, which must outlive it.
 */
#include "player/net/rtmfp/KeyComponent.h"

#include "player/net/rtmfp/DiffieHellmanGroups.h"
#include "player/net/rtmfp/OptionReader.h"
#include "player/net/rtmfp/base/Vlu.h"

namespace coreplayer::rtmfp {
bool KeyComponent::read(const uint8_t* bytes, uint32_t length)
{
    if (!bytes && length)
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
        case kEphemeralKeyOption:
        case kStaticGroupOption:
            if (!readKeyOption(option.type, option.value, option.valueLength))
                return false;
            break;
        case kHmacOption:
            if (!readHmacOption(option.value, option.valueLength))
                return false;
            break;
        case kSequenceOption:
            if (option.valueLength == 0)
                return false;
            sequenceFlags = option.value[0];
            break;
        default:
            break;
        }
    }
}

bool KeyComponent::readKeyOption(uint64_t type, const uint8_t* value, uint32_t length)
{
    Option option;
    option.value = value;
    option.valueLength = length;
    uint64_t number = 0;
    const uint8_t* key = nullptr;
    // The flag covers both key option types, so a static group after an ephemeral key fails as
    // well as a repeated type.
    if (m_sawKeyOption || !readOptionGroup(option, &number, &key) || !findDiffieHellmanGroup(number))
        return false;
    m_sawKeyOption = true;
    group = int32_t(number);
    if (type == kEphemeralKeyOption) {
        publicKey = key;
        publicKeyLength = uint32_t(value + length - key);
    }
    return true;
}

bool KeyComponent::readHmacOption(const uint8_t* value, uint32_t length)
{
    if (length == 0)
        return false;
    const uint8_t flags = value[0];
    uint64_t macLength = 0;
    if (!decodeVlu(value + 1, &macLength, value + length))
        return false;
    const bool sends = flags & (kOffers | kInsists);
    // With kOffers set, a length of 16 passes and 3 fails; with kAccepts alone the length must be
    // 0.
    if (sends ? macLength < kMinHmacLength || macLength > kMaxHmacLength : macLength != 0)
        return false;
    hmacFlags = flags;
    hmacLength = uint32_t(macLength);
    return true;
}

} // namespace coreplayer::rtmfp
