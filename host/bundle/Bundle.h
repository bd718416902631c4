#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/bundle/InfoValue.h"
#include "host/bundle/XmlTree.h"

namespace host {

// The application bundle: a folder holding the application descriptor
// META-INF/VYR/application.xml, the settings file Info.plist (the bundle's info
// dictionary: a property list whose dict holds key elements each followed
// by its value) and the application's resources.
class Bundle {
public:
    // The descriptor's place in the bundle, as the packaging tool writes it.
    static constexpr const char* kDescriptorFile = "META-INF/VYR/application.xml";

    explicit Bundle(std::string folder);

    const std::string& folder() const { return m_folder; }
    // The value of a key of the info dictionary; none when absent.
    std::optional<InfoValue> infoValue(const char* key) const;
    // The value of a key of a property list's dict; none when absent.
    static std::optional<InfoValue> propertyListValue(const XmlNode* plist, const char* key);
    // The name of the application's program: the info dictionary's
    // "CFBundleExecutable", else the running program's file name.
    std::string executableName() const;
    // The path of a file of the bundle, relative to its folder; none when
    // there is no such file.
    std::optional<std::string> resourcePath(const std::string& name) const;
    // The file the platform's image lookup takes for a name on a screen of
    // that scale: "name@2x.png" before "name.png" at scale 2, ".png" added
    // to a name without an extension; none when neither exists.
    std::optional<std::string> imagePath(const std::string& name, double scale) const;
    std::string descriptorPath() const;
    // The text of the descriptor's element/child; none when either is
    // missing or the descriptor cannot be read.
    std::optional<std::string> descriptorSetting(const char* element, const char* child) const;
    // The strings of an array value of the settings file; empty when absent.
    std::vector<std::string> settingsList(const char* key) const;

    // The bundle of the running application; null until the shell installs one.
    static const Bundle* current();
    static void install(const Bundle* bundle);

private:
    std::string m_folder;
    std::unique_ptr<XmlNode> m_descriptor;
    std::unique_ptr<XmlNode> m_settings;
};

} // namespace host
