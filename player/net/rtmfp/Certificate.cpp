/*
 * Keeps its own copy of an option list and walks it once, noting flags, the host name and where
 * static keys lie. Options after the first marker are still walked, so a malformed tail fails the
 * parse, but their content is not read. The group queries then work from those notes: chooseGroup
 * asks supportsGroup on both sides, and supportsGroup asks staticKey once a static key option was
 * seen.
 */
#include "player/net/rtmfp/Certificate.h"

#include <initializer_list>
#include <string.h>

#include "player/net/rtmfp/OptionReader.h"

namespace coreplayer::rtmfp {
namespace {

// The index of a group's key and its support flag; -1 for other groups.
int32_t groupIndex(uint64_t group)
{
    switch (group) {
    case 2:
        return 0;
    case 5:
        return 1;
    case 14:
        return 2;
    default:
        return -1;
    }
}

// Indexed by groupIndex, as m_keys is, so the order of all three must change together.
constexpr uint8_t kGroupFlags[3] = {Certificate::kSupportsGroup2, Certificate::kSupportsGroup5,
                                    Certificate::kSupportsGroup14};

} // namespace

Certificate::~Certificate()
{
    releaseIfSet(m_hostname);
}

void Certificate::reset()
{
    m_bytes.setLength(0);
    m_canonicalLength = 0;
    releaseIfSet(m_hostname);
    m_hostname = nullptr;
    memset(m_keys, 0, sizeof(m_keys));
    m_flags = 0;
}

bool Certificate::parse(const uint8_t* bytes, uint32_t length)
{
    // Clearing first keeps an earlier certificate's keys and flags out of this one. A parse that
    // fails midway leaves whatever was read so far.
    reset();
    if (!bytes || !m_bytes.appendBytes(bytes, length))
        return false;
    const uint8_t* start = m_bytes.data();
    OptionReader reader(start, length);
    const uint8_t* previousEnd = start;
    bool sawMarker = false;
    Option option;
    for (;;) {
        switch (reader.next(option)) {
        case OptionReader::kEnd:
            // Without a marker the whole list is canonical.
            m_canonicalLength = sawMarker ? m_canonicalLength : length;
            return true;
        case OptionReader::kMalformed:
            return false;
        case OptionReader::kOption:
            break;
        }
        if (option.isMarker) {
            // Only the first marker counts, and its own bytes stay outside: if the last option
            // before it ends at offset 40, the canonical length is 40. A leading marker gives 0.
            if (!sawMarker)
                m_canonicalLength = uint32_t(previousEnd - start);
            sawMarker = true;
            continue;
        }
        previousEnd = option.end;
        if (!sawMarker && !readOption(start, option.type, option.value, option.valueLength))
            return false;
    }
}

bool Certificate::readOption(const uint8_t* start, uint64_t type, const uint8_t* value, uint32_t valueLength)
{
    switch (type) {
    case kHostnameOption: {
        auto* name = new ByteBuffer;
        if (!name->appendBytes(value, valueLength) || !name->appendBytes(nullptr, 1)) {
            // A failed append does not fail the parse; an earlier host name stays in place.
            name->release();
            return true;
        }
        releaseIfSet(m_hostname);
        m_hostname = name;
        return true;
    }
    case kAncillaryOption:
        m_flags |= kAcceptsAncillaryData;
        return true;
    case kEphemeralGroupOption:
    case kStaticKeyOption: {
        Option option;
        option.value = value;
        option.valueLength = valueLength;
        uint64_t group = 0;
        const uint8_t* key = nullptr;
        if (!readOptionGroup(option, &group, &key))
            return false;
        const int32_t index = groupIndex(group);
        // An unlisted group sets no group flag, yet a static key for one still sets kHasStaticKeys
        // below.
        if (index >= 0)
            m_flags |= kGroupFlags[index];
        if (type == kStaticKeyOption) {
            m_flags |= kHasStaticKeys;
            // The key runs from the end of the group number to the end of the value. It is kept as
            // an offset into m_bytes, and a later key for the same group replaces it.
            if (index >= 0)
                m_keys[index] = {uint32_t(key - start), uint32_t(value + valueLength - key)};
        }
        return true;
    }
    default:
        return true;
    }
}

bool Certificate::parseFrom(const Certificate* other)
{
    // parse refuses a null pointer, so a source without storage goes in as a non-null pointer with
    // its length of 0.
    return other && parse(other->m_bytes.data() ? other->m_bytes.data() : reinterpret_cast<const uint8_t*>(""),
                          other->m_bytes.length());
}

const uint8_t* Certificate::staticKey(int32_t group, uint32_t* length) const
{
    const int32_t index = groupIndex(uint64_t(group));
    if (!hasStaticKeys() || group < 0 || index < 0 || m_keys[index].length == 0)
        return nullptr;
    if (length)
        *length = m_keys[index].length;
    // Points into m_bytes, so it must not be used after another parse or the certificate's end.
    return m_bytes.data() + m_keys[index].offset;
}

bool Certificate::supportsGroup(int32_t group) const
{
    if (hasStaticKeys())
        return staticKey(group, nullptr) != nullptr;
    const int32_t index = group < 0 ? -1 : groupIndex(uint64_t(group));
    return index >= 0 && (m_flags & kGroupFlags[index]);
}

int32_t Certificate::chooseGroup(const Certificate* other, int32_t preferred) const
{
    if (!other)
        return -1;
    if (supportsGroup(preferred) && other->supportsGroup(preferred))
        return preferred;
    // With groups 2 and 14 here, 2 and 5 there and 14 preferred, the loop passes over 14 and 5 and
    // returns 2.
    for (int32_t group : {14, 5, 2}) {
        if (supportsGroup(group) && other->supportsGroup(group))
            return group;
    }
    return -1;
}

} // namespace coreplayer::rtmfp
