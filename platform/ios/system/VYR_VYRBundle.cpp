/*
 * Finds a resource by trying folders in a fixed order, and looks up texts in strings tables found
 * the same way. vyrbundle puts together the folder and the language list; pathForLocalizedResource
 * does the search that both pathForResource and table rest on. Tables that were read stay in
 * m_resourceDictionary under their file name, with no lock around it, so calls to
 * localizedStringForKey on one object must not overlap.
 */
#include "platform/ios/system/VYR_VYRBundle.h"

#include <filesystem>

#include "host/bundle/Bundle.h"
#include "platform/ios/system/LocaleTag.h"
#include "platform/ios/system/SystemLanguages.h"

namespace vyr {

std::string VYR_VYRBundle::defaultBundlePath()
{
    const host::Bundle* bundle = host::Bundle::current();
    return bundle ? bundle->folder() + "/Versions/1.0" : std::string();
}

VYR_VYRBundle VYR_VYRBundle::vyrbundle()
{
    const std::string folder = defaultBundlePath();
    // An empty folder stays empty instead of becoming "/Resources", which tells the lookup that
    // there is nothing to search.
    return VYR_VYRBundle(folder.empty() ? folder : folder + "/Resources", SystemLanguages::systemLanguageList());
}

VYR_VYRBundle::VYR_VYRBundle(std::string resourcePath, std::string languages)
    : m_resourcePath(std::move(resourcePath)), m_languages(std::move(languages))
{
}

std::optional<std::string> VYR_VYRBundle::existing(const std::string& folder, const std::string& fileName) const
{
    const std::string path = folder + "/" + fileName;
    std::error_code error;
    // The overload with an error code reports failure without throwing; a path that cannot be
    // checked counts as missing.
    if (!std::filesystem::exists(path, error))
        return std::nullopt;
    return path;
}

std::optional<std::string> VYR_VYRBundle::pathForLocalizedResource(const std::string& fileName) const
{
    if (m_resourcePath.empty())
        return std::nullopt;
    if (std::optional<std::string> top = existing(m_resourcePath, fileName))
        return top;
    for (size_t start = 0; start < m_languages.size();) {
        // For "en-US;fr-FR" the first pass takes 0 to 5 and moves start to 6; the second finds no
        // ";", ends at 11 and moves start to 12, which stops the loop.
        const size_t end = std::min(m_languages.find(';', start), m_languages.size());
        const LocaleTag tag(m_languages.substr(start, end - start).c_str());
        start = end + 1;
        if (tag.language().empty())
            continue;
        const std::string folder = m_resourcePath + "/" + tag.languageAndScript("_") + ".lproj";
        if (std::optional<std::string> localised = existing(folder, fileName))
            return localised;
    }
    // The last resort, tried even when the language list is empty or does not name English.
    return existing(m_resourcePath + "/en.lproj", fileName);
}

std::optional<std::string> VYR_VYRBundle::pathForResource(const std::string& name, const std::string& type) const
{
    return pathForLocalizedResource(type.empty() ? name : name + "." + type);
}

bool VYR_VYRBundle::loadNibNamed(const std::string& name) const
{
    pathForResource(name, "nib");
    return false;
}

// A table that is missing or does not parse is looked for again next time.
const host::StringsTable* VYR_VYRBundle::table(const std::string& fileName)
{
    const auto cached = m_resourceDictionary.find(fileName);
    if (cached != m_resourceDictionary.end())
        return &cached->second;
    const std::optional<std::string> path = pathForLocalizedResource(fileName);
    std::optional<host::StringsTable> read = path ? host::StringsTable::readFile(*path) : std::nullopt;
    if (!read)
        return nullptr;
    // Map entries stay in place when others are added, so pointers handed out earlier remain
    // valid.
    return &m_resourceDictionary.emplace(fileName, std::move(*read)).first->second;
}

std::string VYR_VYRBundle::localizedStringForKey(const std::string& key, const std::optional<std::string>& value,
                                                 const std::string& tableName)
{
    const std::string fileName = (tableName.empty() ? std::string("Localizable") : tableName) + ".strings";
    const host::StringsTable* strings = table(fileName);
    if (const std::string* found = strings ? strings->find(key) : nullptr)
        return *found;
    if (value && !value->empty())
        return *value;
    return key;
}

} // namespace vyr
