#pragma once

#include <cstdint>

namespace fontengine {

// Mac OS Roman to UTF-16, as 'name' records of platform 1 encoding 0 need.
uint16_t macRomanToUnicode(uint8_t byte);

} // namespace fontengine
