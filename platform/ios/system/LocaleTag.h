#pragma once

#include <string>

namespace vyr {

// A language tag cut into its language, script and region: runs of ASCII
// letters and digits, each ended by one separator, as language (2 or 3),
// then script (4), then region (2 or 3), script and region each optional.
// The language is kept in lower case, the script in title case and the
// region in upper case; the script is filled in or corrected for the
// languages written in more than one (Cyrillic for Serbian, traditional
// Chinese for Taiwan, ...). A text that does not parse leaves all three
// empty.
class LocaleTag {
public:
    explicit LocaleTag(const char* text);

    bool parse(const char* text);
    // Language, script where the language shows it, region, joined by the separator.
    std::string toText(const char* separator) const;
    // Language, and the script where the language shows it.
    std::string languageAndScript(const char* separator) const;

    const std::string& language() const { return m_language; }
    const std::string& script() const { return m_script; }
    const std::string& region() const { return m_region; }

private:
    bool readParts(const char* text);
    void normaliseCase();
    void fillInScript(bool scriptGiven);
    bool showsScript() const;

    std::string m_language;
    std::string m_script;
    std::string m_region;
};

} // namespace vyr
