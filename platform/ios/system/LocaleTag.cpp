/*
 * Splits a locale text into language, script and region, and writes it back in a uniform form.
 * parse reads the runs of letters and digits through a small state table, then settles letter
 * case, then derives the script from language and region. That order matters, because the script
 * rules compare against lower-case languages and upper-case regions. The text methods only read
 * the stored parts and decide whether the script is shown.
 */
#include "platform/ios/system/LocaleTag.h"

#include <cstring>

namespace vyr {

namespace {

bool isLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool isOneOf(const std::string& text, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (text == name)
            return true;
    }
    return false;
}

// The languages whose tags name their script.
bool carriesScript(const std::string& language)
{
    return isOneOf(language, {"az", "bs", "ha", "iu", "sr", "tg", "uz"});
}

enum class Part { Language, Script, Region };

// A run matches on its length and the state so far: 0 at the start, 1 after the language, 2 after
// the script, 3 after the region. "zh-Hant-TW" goes 0, 1, 2, 3; no rule starts from 3, so a
// further run is refused.
struct RunRule {
    size_t length;
    int stateBefore;
    Part part;
    int stateAfter;
};

// Tried in order for each run.
constexpr RunRule kRunRules[] = {
    {2, 0, Part::Language, 1}, {3, 0, Part::Language, 1}, {2, 2, Part::Region, 3}, {3, 2, Part::Region, 3},
    {2, 1, Part::Region, 3},   {3, 1, Part::Region, 3},   {4, 1, Part::Script, 2},
};

} // namespace

LocaleTag::LocaleTag(const char* text)
{
    if (text)
        parse(text);
}

bool LocaleTag::parse(const char* text)
{
    m_language.clear();
    m_script.clear();
    m_region.clear();
    // A refused text may already have stored parts, as "en-x" stores "en" before failing, so all
    // three are emptied again.
    if (!readParts(text) || m_language.empty()) {
        m_language.clear();
        m_script.clear();
        m_region.clear();
        return false;
    }
    // Taken before fillInScript, which must tell a script in the text from one it derives.
    const bool scriptGiven = !m_script.empty();
    normaliseCase();
    fillInScript(scriptGiven);
    return true;
}

bool LocaleTag::readParts(const char* text)
{
    const size_t length = std::strlen(text);
    int state = 0;
    size_t at = 0;
    while (at < length) {
        const size_t start = at;
        while (at < length && isLetterOrDigit(text[at]))
            ++at;
        const size_t runLength = at - start;
        const RunRule* rule = nullptr;
        for (const RunRule& candidate : kRunRules) {
            if (candidate.length == runLength && candidate.stateBefore == state) {
                rule = &candidate;
                break;
            }
        }
        // An empty run matches no rule either, so a leading or doubled separator fails the parse.
        if (!rule)
            return false;
        std::string& part = rule->part == Part::Language ? m_language : rule->part == Part::Script ? m_script : m_region;
        part.assign(text + start, runLength);
        state = rule->stateAfter;
        // Skips one separator, which may be any other character; a single trailing one is
        // accepted.
        if (at < length)
            ++at;
    }
    return true;
}

void LocaleTag::normaliseCase()
{
    for (char& c : m_language)
        c = lower(c);
    for (size_t i = 0; i < m_script.size(); ++i)
        m_script[i] = i == 0 ? upper(m_script[i]) : lower(m_script[i]);
    for (char& c : m_region)
        c = upper(c);
}

void LocaleTag::fillInScript(bool scriptGiven)
{
    if (!scriptGiven && isOneOf(m_language, {"az", "bs", "sr", "tg", "uz"}))
        m_script = "Cyrl";
    else if (!scriptGiven && m_language == "iu")
        m_script = "Cans";
    if (m_language == "ha" && (isOneOf(m_region, {"GH", "NE"}) || !scriptGiven))
        m_script = "Latn";
    // A listed region overrides even a given script: "zh-Hans-TW" ends up with "Hant". A given
    // script stands only for other regions or none.
    if (m_language == "zh") {
        if (isOneOf(m_region, {"CN", "SG"}))
            m_script = "Hans";
        else if (isOneOf(m_region, {"TW", "HK", "MO"}))
            m_script = "Hant";
        else if (!scriptGiven)
            m_script = "Hans";
    }
    if (m_language == "mn" && m_region == "CN")
        m_script = "Mong";
    else if (m_language == "mn" && m_region == "SG")
        m_script = "Cyrl";
    if (m_language == "pa" && m_region == "PK")
        m_script = "Arab";
    else if (m_language == "pa" && m_region == "IN")
        m_script = "Guru";
}

// For "zh" a region takes the script's place: "zh-TW" is written without it, plain "zh" as
// "zh-Hans".
bool LocaleTag::showsScript() const { return carriesScript(m_language) || (m_language == "zh" && m_region.empty()); }

std::string LocaleTag::toText(const char* separator) const
{
    std::string text = m_language;
    for (const std::string* part : {showsScript() ? &m_script : nullptr, &m_region}) {
        if (part && !part->empty())
            text += separator + *part;
    }
    return text;
}

std::string LocaleTag::languageAndScript(const char* separator) const
{
    std::string text = m_language;
    if ((m_language == "zh" || carriesScript(m_language)) && !m_script.empty())
        text += separator + m_script;
    return text;
}

} // namespace vyr
