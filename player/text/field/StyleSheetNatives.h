#pragma once

// The native half of the older engine's StyleSheet (class 113, kind 23):
// CSS text into an object of selector objects whose properties hold the
// declarations' values as written, font family lists onto the player's
// device font names, '#RRGGBB' colours, and the restyle of every text field
// that holds a given sheet. Methods 100 to 103 work on any object. The text
// engine brings the class, so the program installs its dispatcher into the
// player core's table of native classes.

#include <cstdint>

namespace coreplayer {

struct NativeCallInfo;

class StyleSheetNatives {
public:
    static constexpr uint32_t kClassId = 113;
    static constexpr uint8_t kStyleSheetKind = 23;
    enum Method : uint64_t {
        kConstructor = 0,
        kRestyleFields = 100,
        kParseCss = 101,
        kMapFontFamilies = 102,
        kParseColor = 103,
    };

    static void dispatch(NativeCallInfo* call);
    // Puts the class into the native class table; true once it is there.
    static bool install();
};

} // namespace coreplayer
