#pragma once

// The platform's values for a StageText's property codes: the codes are
// the script's (returnKeyLabel 0-4, textAlign 0-5, softKeyboardType 0-5,
// autoCapitalize 0-3), the values the native control's enumerations. A
// code the platform has no value for takes its default.

#include <cstdint>

namespace vyr {

class StageTextCodes {
public:
    // "done" Done (9), "go" Go (1), "next" Next (4), "search" Search (6).
    static int32_t returnKeyType(int32_t returnKeyLabel);
    // "right" and "end" Right (2), "center" Center (1); "left", "justify"
    // and "start" show left-aligned (0).
    static int32_t textAlignment(int32_t textAlign);
    // Numbers and punctuation 2, URL 3, number pad 4, name and phone pad 6,
    // e-mail address 7.
    static int32_t keyboardType(int32_t softKeyboardType);
    // Words 1, sentences 2, all characters 3, else none.
    static int32_t autocapitalizationType(int32_t autoCapitalize);
};

} // namespace vyr
