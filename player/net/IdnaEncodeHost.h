#pragma once

// The ASCII form of an internationalised host name (IDNA), which the web
// view hands the platform. Labels of ASCII characters only are checked
// against the host-name rules and kept as they are, capitals included;
// any other label is mapped, normalised and checked by the full UTS 46
// processing (non-transitional, with the host-name and bidirectional
// rules) and encoded as "xn--" and its Punycode. Separators are the full
// stops of the four scripts that have one; each gives a "." in the
// answer, so empty labels and a trailing dot keep their dots.

#include <cstdint>

namespace coreplayer {

// The answers.
constexpr int32_t kIdnaOk = 0;
constexpr int32_t kIdnaBadArgument = 1;
constexpr int32_t kIdnaTooLong = 3;
constexpr int32_t kIdnaFailed = 4;

// What a failed conversion (kIdnaFailed) tells beside it.
constexpr int32_t kIdnaBidiRule = 203;
constexpr int32_t kIdnaOutsideHostRules = 300;
constexpr int32_t kIdnaHyphenAtEnd = 301;
constexpr int32_t kIdnaAlreadyEncoded = 302;
constexpr int32_t kIdnaLabelLength = 303;
constexpr int32_t kIdnaBrokenSurrogate = 400;

constexpr int32_t kIdnaMinimumCapacity = 256;
constexpr int32_t kIdnaMaximumHost = 1024;
constexpr int32_t kIdnaMaximumLabel = 128;

// The output is cleared first; *length gives its capacity on entry (at
// least kIdnaMinimumCapacity) and the ASCII length on success. On
// kIdnaFailed, *detail holds what failed: one of the details above, or kIdnaTooLong
// for a host or result beyond kIdnaMaximumHost or a label beyond
// kIdnaMaximumLabel.
int32_t idnaEncodeHost(const char16_t* host, int32_t count, char* output, int32_t* length, int32_t* detail);

} // namespace coreplayer
