/*
 * Decodes length-prefixed options in place, with pointers into the caller's bytes. The position
 * moves only once an option has decoded, so a malformed one is met again by the next call.
 */
#include "player/net/rtmfp/OptionReader.h"

#include "player/net/rtmfp/base/Vlu.h"

namespace coreplayer::rtmfp {

OptionReader::Result OptionReader::next(Option& option)
{
    if (m_at >= m_end)
        return kEnd;
    uint32_t length = 0;
    const uint32_t lengthBytes = decodeVluLength(m_at, &length, m_end);
    if (!lengthBytes)
        return kMalformed;
    const uint8_t* start = m_at + lengthBytes;
    option = Option{};
    option.end = start + length;
    if (length == 0) {
        option.isMarker = true;
    } else {
        const uint32_t typeBytes = decodeVlu(start, &option.type, option.end);
        if (!typeBytes)
            return kMalformed;
        // A length of 3 with a one-byte type leaves a value of 2 bytes.
        option.value = start + typeBytes;
        option.valueLength = length - typeBytes;
    }
    m_at = option.end;
    return kOption;
}

// rest may equal the end of the value, when the group number is all it holds.
bool readOptionGroup(const Option& option, uint64_t* group, const uint8_t** rest)
{
    const uint8_t* end = option.value + option.valueLength;
    const uint32_t used = decodeVlu(option.value, group, end);
    if (!used)
        return false;
    *rest = option.value + used;
    return true;
}

} // namespace coreplayer::rtmfp
