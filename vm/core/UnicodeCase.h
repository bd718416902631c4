#pragma once

// One-to-one case mapping of single UTF-16 code units, as the VM's strings
// use it: a few ranges decided by arithmetic, then sorted exception tables
// of an older Unicode version. Units without a one-to-one mapping (U+00DF,
// ligatures) are unchanged.

namespace razuvez {

struct CasePair {
    char16_t unit;
    char16_t mapped;
};

class UnicodeCase {
public:
    static char16_t toUpper(char16_t unit);
    static char16_t toLower(char16_t unit);
};

} // namespace razuvez
