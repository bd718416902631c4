#pragma once

#include <cstdint>

namespace fontengine {

// The longest sequence a character maps to.
constexpr int32_t kMaxCaseMapping = 3;

// Write the character's uppercase (lowercase) form into out, which holds
// kMaxCaseMapping code points, and return how many were written. The Turkic
// flag selects the dotted and dotless I rules.
int32_t toUpper(uint32_t codePoint, bool turkic, uint32_t* out);
int32_t toLower(uint32_t codePoint, bool turkic, uint32_t* out);

} // namespace fontengine
