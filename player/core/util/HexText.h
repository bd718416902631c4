#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace coreplayer {

// Two lowercase hexadecimal digits a byte, the high nibble first; "" for
// no bytes.
std::string lowerHex(const uint8_t* bytes, size_t count);

} // namespace coreplayer
