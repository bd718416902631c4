#pragma once

// The face and size a StageText's font properties ask the platform for.
// The application's own fonts are found by the family names their files
// give: an entry "Name.ttf" of the settings' UIAppFonts makes the family of
// that file resolve to its face.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace host {
class Bundle;
class UIFont;
}

namespace vyr {

class AppFontMap {
public:
    // Reads each UIAppFonts entry of the bundle, in order (a later file of
    // the same family wins); entries without an extension are skipped, as
    // are files that are missing or hold no named face. The files join the
    // font tables, so that their faces are found by name.
    void fill(const host::Bundle& bundle);
    std::optional<std::string> faceOf(const std::string& family) const;

    // The process's map, filled from the running application's bundle by
    // the first control that asks.
    static const AppFontMap& shared();

private:
    std::map<std::string, std::string> m_faces;
};

class StageTextFont {
public:
    // The name asked for: an application font's face, the system font for
    // no family, the device's family for a generic name, then the face of
    // the style, from the device's table or else from the family's faces.
    static std::string faceName(const AppFontMap& appFonts, const std::string& family, bool bold, bool italic);
    // The stage text's size on the screen, following the stage's zoom.
    static int32_t pointSize(int32_t fontSize, double screenScale, double deviceScale);
    // The face at that size, or the system font at that size when the
    // device has no such face.
    static std::shared_ptr<const host::UIFont> font(const std::string& faceName, int32_t pointSize);
};

} // namespace vyr
