#pragma once

#include <map>
#include <optional>
#include <string>

#include "host/bundle/StringsTable.h"

namespace vyr {

// The runtime's own resources inside the application bundle: files found at
// the top of the resource folder, else in the ".lproj" folder of the first
// preferred language that has them, else in "en.lproj"; and localised texts
// from the strings tables found that way, each table read once.
class VYR_VYRBundle {
public:
    // The runtime's folder in the installed bundle, "Versions/1.0"; empty
    // when no bundle is installed.
    static std::string defaultBundlePath();
    // The bundle of "Resources" in that folder, on the user's languages.
    static VYR_VYRBundle vyrbundle();

    // languages: tags separated by ";", the most preferred first.
    VYR_VYRBundle(std::string resourcePath, std::string languages);

    // None when no folder of the lookup holds the file (or there is no
    // resource folder).
    std::optional<std::string> pathForLocalizedResource(const std::string& fileName) const;
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type) const;
    // Interfaces are not loaded here: false, after looking the file up.
    bool loadNibNamed(const std::string& name) const;
    // The table's text for the key ("Localizable" for no table); else the
    // value when it is not empty; else the key.
    std::string localizedStringForKey(const std::string& key, const std::optional<std::string>& value,
                                      const std::string& table);

private:
    std::optional<std::string> existing(const std::string& folder, const std::string& fileName) const;
    const host::StringsTable* table(const std::string& fileName);

    std::string m_resourcePath;
    std::string m_languages;
    std::map<std::string, host::StringsTable> m_resourceDictionary;
};

} // namespace vyr
