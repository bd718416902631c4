#pragma once

#include <cstdint>

namespace fontengine {

// The answers of one property for the code points of a pass over text, one
// per low six bits: text repeats a few dozen letters, and checking the slot
// costs less than the property's search.
template <typename Value, Value (*Property)(uint32_t)>
class CodePointMemo {
public:
    Value operator()(uint32_t code)
    {
        Entry& entry = m_entries[code & 63];
        if (entry.code != code) {
            entry.code = code;
            entry.value = Property(code);
        }
        return entry.value;
    }

private:
    struct Entry {
        uint32_t code = 0xFFFFFFFF;
        Value value{};
    };
    Entry m_entries[64];
};

} // namespace fontengine
