#pragma once

// The older engine's canonical text of a number, which settings files, XML,
// HTTP and HTML text use as well: 15 significant digits, the exponent form
// for decimal exponents of 15 and more or of -6 and less, "NaN",
// "Infinity" and "-Infinity". The digits come from the engine's own digit
// loop, not from the C library, so that every platform prints alike.

#include <cstddef>

namespace coreplayer {

constexpr size_t kNumberText15Size = 32;

// Writes into text (kNumberText15Size bytes) and answers it.
char* formatNumber15(double x, char* text);

} // namespace coreplayer
