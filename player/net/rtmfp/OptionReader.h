#pragma once

// Walks an option list (certificates, discriminators, key components): each
// option a length, then a type and its value inside that length; a length
// of 0 is a marker with no type.

#include <cstdint>

namespace coreplayer::rtmfp {

struct Option {
    bool isMarker = false;
    uint64_t type = 0;
    const uint8_t* value = nullptr;
    uint32_t valueLength = 0;
    // Where the option ends in the list.
    const uint8_t* end = nullptr;
};

class OptionReader {
public:
    enum Result { kOption, kEnd, kMalformed };

    OptionReader(const uint8_t* bytes, uint32_t length) : m_at(bytes), m_end(bytes + length) {}

    // A length that overruns the list, or a type that overruns its option,
    // is malformed; the reader then stays where it was.
    Result next(Option& option);

private:
    const uint8_t* m_at;
    const uint8_t* m_end;
};

// The group number a value starts with; false when it does not start with
// a whole number.
bool readOptionGroup(const Option& option, uint64_t* group, const uint8_t** rest);

} // namespace coreplayer::rtmfp
