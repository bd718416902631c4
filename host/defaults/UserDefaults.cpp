/*
 * Answers preference lookups by scanning key and value pairs in line order. The pairs come from
 * text given to the constructor or from the preferences file, whose parsed lines are shared by the
 * objects that read the file. A lookup goes through current(), which hands out the installed
 * object if there is one and the process's own otherwise.
 */
#include "host/defaults/UserDefaults.h"

#include <atomic>
#include <cstdlib>
#include <strings.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/container/ApplicationContainer.h"
#include "host/uikit/DeviceProfile.h"

namespace host {

namespace {

const UserDefaults g_processDefaults;
std::atomic<const UserDefaults*> g_installed{nullptr};

constexpr const char* kLanguagesKey = "AppleLanguages";

// A file that cannot be read holds no preferences.
std::string preferencesText()
{
    std::string path;
    if (!UserDefaults::preferencesFile(path))
        return {};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return in.bad() ? std::string() : text.str();
}

} // namespace

UserDefaults::UserDefaults(const std::string& lines) : m_fromFile(false), m_entries(parseLines(lines)) {}

std::vector<std::pair<std::string, std::string>> UserDefaults::parseLines(const std::string& lines)
{
    std::vector<std::pair<std::string, std::string>> entries;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Only the first "=" splits: "a=b=c" gives key "a" and value "b=c". Spaces are kept on
        // both sides, so "a =b" does not answer for "a".
        const size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos || equals == 0)
            continue;
        entries.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
    return entries;
}

const std::vector<std::pair<std::string, std::string>>& UserDefaults::entries() const
{
    if (!m_fromFile)
        return m_entries;
    // The first lookup parses the file for the whole process; later edits to it are not seen.
    static const std::vector<std::pair<std::string, std::string>> fromFile = parseLines(preferencesText());
    return fromFile;
}

std::optional<std::string> UserDefaults::string(const std::string& key) const
{
    std::optional<std::string> found;
    // The scan runs to the end so that a later line overrides an earlier one.
    for (const auto& [name, value] : entries()) {
        if (name == key)
            found = value;
    }
    return found;
}

bool UserDefaults::boolean(const std::string& key) const
{
    const std::optional<std::string> value = string(key);
    if (!value)
        return false;
    if (strcasecmp(value->c_str(), "yes") == 0 || strcasecmp(value->c_str(), "true") == 0)
        return true;
    // strtod takes the leading number and ignores the rest: "2x" is true, while "no" converts to 0
    // and is false.
    return std::strtod(value->c_str(), nullptr) != 0;
}

std::vector<std::string> UserDefaults::stringArray(const std::string& key) const
{
    std::vector<std::string> values;
    for (const auto& [name, value] : entries()) {
        if (name == key)
            values.push_back(value);
    }
    // One language line in the entries is enough to shut out the profile. string() has no such
    // fallback.
    if (values.empty() && key == kLanguagesKey)
        return DeviceProfile::current().preferredLanguages;
    return values;
}

bool UserDefaults::preferencesFile(std::string& path)
{
    std::string documents;
    if (!ApplicationContainer::current().documentsFolder(documents))
        return false;
    path = (std::filesystem::path(documents).parent_path() / "Preferences").string();
    return true;
}

const UserDefaults& UserDefaults::current()
{
    // Acquire pairs with the release in install(), so a thread that sees the pointer also sees the
    // object it points to fully built.
    const UserDefaults* installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : g_processDefaults;
}

void UserDefaults::install(const UserDefaults* defaults) { g_installed.store(defaults, std::memory_order_release); }

} // namespace host
