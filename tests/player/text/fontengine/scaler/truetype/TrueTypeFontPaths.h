#pragma once

// The Debian TrueType fonts the TrueType engine is judged on: DejaVu
// (fonts-dejavu-core) and Liberation (fonts-liberation2), found beside the
// ones the build configured.

#include <string>
#include <vector>

namespace fontengine::test {

inline std::string besideFont(const char* configured, const char* file)
{
    const std::string path = configured;
    return path.substr(0, path.rfind('/') + 1) + file;
}

struct TrueTypeTestFont {
    const char* name;
    std::string path;
};

inline std::vector<TrueTypeTestFont> trueTypeTestFonts()
{
    return {
        {"DejaVuSans", FONTENGINE_DEJAVU_SANS},
        {"DejaVuSansBold", besideFont(FONTENGINE_DEJAVU_SANS, "DejaVuSans-Bold.ttf")},
        {"DejaVuSansMono", besideFont(FONTENGINE_DEJAVU_SANS, "DejaVuSansMono.ttf")},
        {"LiberationSans", FONTENGINE_LIBERATION_SANS},
        {"LiberationSerif", FONTENGINE_LIBERATION_SERIF},
        {"LiberationMono", besideFont(FONTENGINE_LIBERATION_SANS, "LiberationMono-Regular.ttf")},
    };
}

} // namespace fontengine::test
