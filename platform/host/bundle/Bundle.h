#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/bundle/XmlTree.h"

namespace host {

// The application bundle: a folder holding the application descriptor
// META-INF/application.xml and the settings file Info.plist (a property
// list: a dict of key elements each followed by its value).
class Bundle {
public:
    explicit Bundle(std::string folder);

    const std::string& folder() const { return m_folder; }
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
