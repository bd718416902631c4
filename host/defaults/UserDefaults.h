#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host {

// The user defaults the application reads: its preferences file holds one
// key=value line per value (a key on several lines is an array, in line
// order; blank lines and lines starting with "#" are skipped), and what the
// file does not set the system's defaults answer: "AppleLanguages" is the
// device profile's preferred languages. The file lives beside the documents
// folder, "Preferences" in the same parent folder, and is read once, on
// first use; tests install defaults made from text.
class UserDefaults {
public:
    // The process's defaults, from the preferences file.
    UserDefaults() = default;
    // Defaults made of the lines of a text.
    explicit UserDefaults(const std::string& lines);
    virtual ~UserDefaults() = default;

    // The last value given for the key.
    std::optional<std::string> string(const std::string& key) const;
    // The last value as a truth value: "YES" and "true" in any case and
    // nonzero numbers are true; anything else, and no value, false.
    bool boolean(const std::string& key) const;
    // Every value given for the key, in order; empty when none.
    std::vector<std::string> stringArray(const std::string& key) const;

    // False when there is no documents folder to put it beside.
    static bool preferencesFile(std::string& path);

    static const UserDefaults& current();
    // Defaults that outlive their use; null brings the process's own back.
    static void install(const UserDefaults* defaults);

private:
    const std::vector<std::pair<std::string, std::string>>& entries() const;
    static std::vector<std::pair<std::string, std::string>> parseLines(const std::string& lines);

    bool m_fromFile = true;
    std::vector<std::pair<std::string, std::string>> m_entries;
};

} // namespace host
