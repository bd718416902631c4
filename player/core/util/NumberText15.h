#pragma once

// The player's text of a number until the older engine's own conversion
// exists: 15 significant digits, the exponent form for decimal exponents of
// 15 and more or of -6 and less, "NaN", "Infinity" and "-Infinity".

#include <cstddef>

namespace coreplayer {

constexpr size_t kNumberText15Size = 32;

// Writes into text (kNumberText15Size bytes) and answers it.
char* formatNumber15(double x, char* text);

} // namespace coreplayer
