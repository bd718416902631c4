#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace coreplayer {
class CharsetRegistry;
}

namespace vyr {

// The player's conversions between UTF-8, UTF-16 and the code pages of
// older content. Code pages are Windows numbers: 1200 and 1201 are UTF-16
// little- and big-endian, 1252 Windows-1252 and 10000 Mac Roman from the
// player's tables, others the device's, and one the device does not know
// reads as Mac Roman. Conversion kinds 3 and 5 mean Windows-1252, 4 and 6
// Mac Roman; bit 0 of a flag means Windows-1252 for every kind.
class PlatformEncodings {
public:
    static constexpr int32_t kUtf16LittleEndian = 1200;
    static constexpr int32_t kUtf16BigEndian = 1201;
    static constexpr int32_t kWindowsLatin1 = 1252;
    static constexpr int32_t kMacRoman = 10000;

    // The text's bytes in the code page, '?' for a character it lacks; the
    // UTF-8 form when the device cannot convert at all.
    static std::string wideToCodePage(std::u16string_view text, int32_t codePage);
    // The bytes read in the code page; read as UTF-8 when the device cannot
    // decode them.
    static std::u16string codePageToWide(std::string_view bytes, int32_t codePage);
    // The system's code page, Mac Roman when it has no number or the
    // player's supported code pages do not list it.
    static int32_t systemCodePage(const coreplayer::CharsetRegistry* supported);

    // Empty when the text is empty or cannot be converted.
    static std::string utf8ToCodePage(std::string_view utf8, int32_t kind, int32_t flag);
    // As many units as bytes; empty for empty input.
    static std::u16string codePageToUtf16(std::string_view bytes, int32_t kind, int32_t flag);
    // Plain ASCII comes back unchanged.
    static std::string codePageToUtf8(std::string_view bytes, int32_t kind, int32_t flag);
    // Kinds 3 to 6; empty for any other kind.
    static std::string convertToUtf8(std::string_view bytes, int32_t kind, int32_t flag);
    // Plain ASCII comes back unchanged; empty for null.
    static std::string utf8ToSystemCodePage(const char* utf8, int32_t flag);

    // Whether the device's text holds a character; an empty one is let go.
    static bool isNonEmptyPlatformString(std::optional<std::string>& text);
};

} // namespace vyr
