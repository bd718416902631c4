/*
 * Maps generic font names to device families by a linear search of a fixed table. A match returns
 * a string literal; any other name returns the caller's own pointer, which lives only as long as
 * the caller's string.
 */
#include "platform/ios/text/FontNameMapping.h"

#include <cstddef>

namespace vyr {

namespace {

struct GenericName {
    const char* name;
    const char* family;
};

// In Shift-JIS, then in UTF-8: "_ゴシック", "_等幅", "_明朝". Only the
// UTF-8 Mincho is listed without its underscore, as the device has it.
const GenericName kGenericNames[] = {
    {"_sans", "Helvetica"},
    {"_serif", "Times New Roman"},
    {"_typewriter", "Courier New"},
    {"_\x83\x53\x83\x56\x83\x62\x83\x4e", "Hiragino Kaku Gothic ProN"},
    {"_\x93\x99\x95\x9d", "Hiragino Kaku Gothic ProN"},
    {"_\x96\xbe\x92\xa9", "Heiti J"},
    {"_\xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf", "Hiragino Kaku Gothic ProN"},
    {"_\xe7\xad\x89\xe5\xb9\x85", "Hiragino Kaku Gothic ProN"},
    {"\xe6\x98\x8e\xe6\x9c\x9d", "Heiti J"},
};

// Independent of the locale; bytes from 0x80 up are left alone, so the Japanese names' high bytes
// must match exactly.
char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equalIgnoringAsciiCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        if (foldAscii(*a) != foldAscii(*b))
            return false;
    }
    // Equal only if both strings ended together: "_sans" does not match "_sansx".
    return *a == *b;
}

} // namespace

const char* mapGenericFontName(const char* name)
{
    if (!name)
        return name;
    for (const GenericName& generic : kGenericNames) {
        if (equalIgnoringAsciiCase(name, generic.name))
            return generic.family;
    }
    return name;
}

const char* mapTextEngineFontName(const char* name)
{
    // Tested before the shared table, which would give Helvetica.
    if (name && equalIgnoringAsciiCase(name, "_sans"))
        return "Arial";
    return mapGenericFontName(name);
}

} // namespace vyr
