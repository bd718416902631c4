#pragma once

// One cell of a text field: a UTF-16 code unit (or a legacy double-byte
// code of old content) and the indices of its character and paragraph
// formats in its field's tables.

#include <cstdint>

namespace coreplayer {

struct EChar {
    uint16_t code = 0;
    uint16_t charFormat = 0;
    uint16_t paraFormat = 0;
};

inline bool isParagraphEnd(uint16_t code) { return code == 13 || code == 10; }

} // namespace coreplayer
