/*
 * Finds the locale that a service really uses for a requested one. ServiceLocales::open() keeps a
 * copy of the request and picks the actual locale: the platform's current one for a null or
 * default request, otherwise the available entry with the highest score. Scores add weights for
 * equal script, region, variant and keywords once the languages agree. A best entry that is too
 * far off gives way to the current locale with a warning; a request with keywords gets a new
 * record, named after the best entry with those keywords added.
 */
#include "player/globalization/LocaleMatch.h"

#include <cstring>
#include <string>

#include "player/globalization/AvailableLocales.h"
#include "player/globalization/LikelySubtags.h"

namespace coreplayer::globalization {

namespace {

// The scores of the parts that match.
constexpr uint32_t kSameScript = 0xC100;
// The weights rank the parts. Without the script, the others add up to at most 0x2000 + 0x1000 +
// 0x800 + 0x400 + 0x200 = 0x3E00, so another script reaches 0xBF00 and stays under kCloseEnough.
// The 0x100 in both script scores is slack for the keyword points, which can be negative.
constexpr uint32_t kOtherScript = 0x8100;
constexpr uint32_t kSameRegion = 0x2000;
constexpr uint32_t kRegionWritten = 0x1000;
constexpr uint32_t kRegionsAlike = 0x800;
constexpr uint32_t kSameVariant = 0x400;
constexpr uint32_t kSameServiceKeyword = 0x200;
// Language and script both match from here on.
constexpr uint32_t kCloseEnough = 0xC000;
// Below this a match is only partial.
constexpr uint32_t kWithoutFallback = 0xE400;

// The parts are views and own no text, so what they point into must outlive them. regionAssumed
// tells a region that was filled in from one that the name spells out.
struct MatchParts {
    std::string_view language;
    std::string_view region;
    bool regionAssumed = false;
    std::string_view script;
    std::string_view variant;
};

// A part longer than the buffer the comparison reads it into reads as empty.
std::string_view bounded(std::string_view part, size_t capacity) { return part.size() < capacity ? part : std::string_view(); }

MatchParts matchParts(const LocaleRecord& record)
{
    MatchParts parts;
    parts.language = bounded(record.component(LocaleRecord::kLanguage), 56);
    LocaleStatus regionStatus = kStatusNoError;
    parts.region = record.regionWithFallback(regionStatus);
    parts.regionAssumed = regionStatus == kStatusUsingFallbackWarning;
    LocaleStatus scriptStatus = kStatusNoError;
    parts.script = record.scriptWithFallback(scriptStatus);
    parts.variant = bounded(record.component(LocaleRecord::kVariant), 50);
    return parts;
}

// One point for each key of the first record whose value the second shares,
// one off for each it does not.
int32_t keywordAgreement(const LocaleRecord& keys, const LocaleRecord& other)
{
    int32_t agreement = 0;
    const size_t count = keys.keywordCount();
    for (size_t i = 0; i < count; ++i) {
        char key[LocaleRecord::kNameCapacity];
        LocaleStatus status = kStatusNoError;
        if (!keys.keywordAt(i, key, sizeof key, status))
            continue;
        agreement += keys.keywordValue(key) == other.keywordValue(key) ? 1 : -1;
    }
    return agreement;
}

// The request's keyword section with its calendar named as the platform
// names it, or left out when the platform has no such calendar.
std::string adjustCalendar(const LocaleRecord& requested, std::string section)
{
    const std::string_view value = requested.keywordValue(kCalendarKeyword);
    if (value.empty())
        return section;
    const std::string pair = std::string(kCalendarKeyword) + "=" + std::string(value);
    const size_t at = section.find(pair);
    if (at == std::string::npos)
        return section;
    const std::string_view platformName = LikelySubtagsTable::platformCalendarName(value);
    // The extra 1 steps over the equals sign, so only the value is exchanged: thai-buddhist
    // becomes buddhist and the keywords around it stay.
    if (!platformName.empty())
        return section.replace(at + std::strlen(kCalendarKeyword) + 1, value.size(), platformName);
    if (host::LocaleServices::current().hasCalendar(std::string(value)))
        return section;
    section.erase(at, pair.size());
    // The separator after a first keyword would hide the keywords behind it.
    if (section.size() > 1 && section[1] == ';')
        section.erase(1, 1);
    // A single character left is the mark that opens the section; with no keyword behind it, it
    // goes too.
    return section.size() == 1 ? std::string() : section;
}

// The score of b for a, whose parts the caller read once for all the b it scores.
uint32_t scoreAgainst(const LocaleRecord& a, const MatchParts& pa, const LocaleRecord& b, const char* keyword)
{
    const MatchParts pb = matchParts(b);
    if (pa.language != pb.language)
        return 0;
    const bool userInterface = keyword && std::strcmp(keyword, kUserInterfaceKeyword) == 0;
    uint32_t score = pa.script == pb.script ? kSameScript : kOtherScript;
    if (pa.region == pb.region)
        score += kSameRegion;
    // Looks at the second record alone, as does the likely-region test below, so swapping the two
    // records can change the score.
    if (!pb.regionAssumed && !userInterface)
        score += kRegionWritten;
    if (pa.variant == pb.variant)
        score += kSameVariant;
    if (userInterface) {
        if (pa.regionAssumed == pb.regionAssumed)
            score += kRegionsAlike;
    } else {
        if (b.component(LocaleRecord::kLikelyRegion) == pb.region)
            score += kRegionsAlike;
        if (keyword && a.keywordValue(keyword) == b.keywordValue(keyword))
            score += kSameServiceKeyword;
    }
    // Counted from both sides, a key with the same value in each record adds 2 and one with
    // different values takes off 2. The sum is signed, hence the wider type in the addition.
    const int32_t agreement = keywordAgreement(a, b) + keywordAgreement(b, a);
    return uint32_t(int64_t(score) + agreement);
}

} // namespace

uint32_t localeMatchScore(const LocaleRecord& a, const LocaleRecord& b, const char* keyword)
{
    return scoreAgainst(a, matchParts(a), b, keyword);
}

uint32_t scoreLocaleNames(const char* a, const char* b, const char* keyword)
{
    if (!a && !b)
        return 0xFE00;
    LocaleStatus status = kStatusNoError;
    const LocaleRecordPtr ra = LocaleRecord::create(a, status);
    const LocaleRecordPtr rb = ra ? LocaleRecord::create(b, status) : nullptr;
    // 0 is also the score of two different languages, so the result does not tell a failed record
    // from a mismatch.
    if (!ra || !rb)
        return 0;
    return localeMatchScore(*ra, *rb, keyword);
}

LocaleRecordPtr currentPlatformLocale(const char* keyword, LocaleStatus& status)
{
    std::string identifier = host::LocaleServices::current().currentLocaleIdentifier();
    // An identifier that does not fit a record's name is replaced by the empty name.
    if (identifier.size() >= LocaleRecord::kNameCapacity)
        identifier.clear();
    LocaleStatus createStatus = kStatusNoError;
    LocaleRecordPtr record = LocaleRecord::create(identifier.c_str(), createStatus);
    if (!record) {
        raiseStatus(status, createStatus);
        return nullptr;
    }
    if (!keyword || std::strcmp(keyword, kCollationKeyword) != 0)
        record->setPlatformLocale(host::PlatformLocale::create(identifier.c_str()));
    return record;
}

LocaleRecordPtr resolveServiceLocale(const LocaleRecord& requested, const char* keyword, LocaleStatus& status)
{
    const std::vector<LocaleRecordPtr>& available = AvailableLocales::entries();
    if (requested.name().empty())
        return currentPlatformLocale(keyword, status);

    const MatchParts requestedParts = matchParts(requested);
    const LocaleRecord* best = nullptr;
    uint32_t bestScore = 0;
    for (const LocaleRecordPtr& entry : available) {
        const uint32_t score = scoreAgainst(requested, requestedParts, *entry, keyword);
        // The first entry is taken whatever its score, so best is null only for an empty list. On
        // equal scores the earlier entry stays, which makes the platform's order decide ties.
        if (!best || score > bestScore) {
            best = entry.get();
            bestScore = score;
        }
    }
    if (!best || bestScore < kCloseEnough) {
        LocaleRecordPtr current = currentPlatformLocale(keyword, status);
        if (!isStatusError(status))
            status = kStatusUsingDefaultWarning;
        return current;
    }
    if (!requested.hasKeywords()) {
        LocaleStatus copyStatus = kStatusNoError;
        LocaleRecordPtr copy = best->copy(copyStatus);
        raiseStatus(status, copyStatus);
        // A match in language and script but not in region reaches at most 0xC100 + 0x1E00 =
        // 0xDF00 before keyword points, under the 0xE400 needed to pass without the warning.
        if (copy && bestScore < kWithoutFallback)
            raiseStatus(status, kStatusUsingFallbackWarning);
        return copy;
    }
    std::string name(best->name());
    std::string section = adjustCalendar(requested, std::string(requested.keywordSection()));
    // If name and keywords together do not fit, the keywords are left out and the bare name of the
    // best entry is used.
    if (name.size() + section.size() < LocaleRecord::kNameCapacity)
        name += section;
    LocaleStatus createStatus = kStatusNoError;
    LocaleRecordPtr result = LocaleRecord::create(name.c_str(), createStatus);
    if (!result) {
        raiseStatus(status, createStatus);
        return nullptr;
    }
    // Made from the joined name, so that the requested keywords reach the platform locale too.
    result->setPlatformLocale(host::PlatformLocale::create(name.c_str()));
    return result;
}

bool ServiceLocales::open(const LocaleRecord* requested, const char* keyword, LocaleStatus& status)
{
    close();
    LocaleStatus copyStatus = kStatusNoError;
    m_requested = requested ? requested->copy(copyStatus) : LocaleRecord::create(nullptr, copyStatus);
    if (!m_requested) {
        raiseStatus(status, copyStatus);
        return false;
    }
    if (!requested || requested->name() == LocaleRecord::kDefaultName)
        m_actual = currentPlatformLocale(keyword, status);
    else
        m_actual = resolveServiceLocale(*requested, keyword, status);
    if (!m_actual) {
        // Drops the request as well, so after open() either both records are held or neither is.
        m_requested.reset();
        return false;
    }
    return true;
}

LocaleRecordPtr ServiceLocales::copyOf(int32_t which, LocaleStatus& status) const
{
    status = kStatusNoError;
    // Two selector values lead to the actual locale. An unknown selector and a record that is not
    // open both end as null, with the same status.
    const LocaleRecord* record = which == kActual || which == kActualToo ? m_actual.get()
                                 : which == kRequested                  ? m_requested.get()
                                                                        : nullptr;
    if (!record) {
        status = kStatusIllegalArgumentError;
        return nullptr;
    }
    return record->copy(status);
}

void ServiceLocales::close()
{
    m_actual.reset();
    m_requested.reset();
}

} // namespace coreplayer::globalization
