#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

// A face of the device's fonts at a point size, as UIKit hands it out. The
// device's own face and family names (Helvetica, Times New Roman, the Heiti
// and Hiragino faces) stand for the installed fonts the font tables' aliases
// name; any installed face is also found by its own PostScript or full name.
// Metrics are the face's horizontal header scaled to the point size.
class UIFont {
public:
    // The face called so, by PostScript name or family name (its regular
    // face); null when the device has none.
    static std::shared_ptr<const UIFont> fontWithName(const std::string& name, double size);
    // The system's face, which every device has.
    static std::shared_ptr<const UIFont> systemFontOfSize(double size);
    // The device's families and those of the installed fonts, each once.
    static std::vector<std::string> familyNames();
    // The faces of a family by PostScript name, as the device lists them:
    // a device family's own faces that are installed, else the installed
    // faces whose fonts name that family; empty for an unknown family.
    static std::vector<std::string> fontNamesForFamilyName(const std::string& family);
    // How many faces were asked of the device: what selecting a font costs.
    static int64_t lookupCount() { return s_lookups.load(std::memory_order_relaxed); }

    const std::string& fontName() const { return m_fontName; }
    const std::string& familyName() const { return m_familyName; }
    double pointSize() const { return m_pointSize; }
    // The installed file that holds the face.
    const std::string& filePath() const { return m_filePath; }
    double ascender() const { return m_ascender; }
    // Below the baseline: negative.
    double descender() const { return m_descender; }

private:
    UIFont(std::string fontName, std::string familyName, double pointSize, double ascender, double descender,
           std::string filePath);

    static std::atomic<int64_t> s_lookups;

    std::string m_fontName;
    std::string m_familyName;
    double m_pointSize;
    double m_ascender;
    double m_descender;
    std::string m_filePath;
};

} // namespace host
