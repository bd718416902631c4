/*
 * Converts case under a resolved locale, finds the writing direction of a locale's script and
 * orders available locales by how well they serve a list of wanted ones. A CaseConverter resolves
 * its locale once in open and uses it for each conversion; the other two are free functions that
 * keep no state between calls.
 */
#include "player/globalization/LocaleTools.h"

#include <new>
#include <utility>

#include "host/locale/PlatformCaseMapping.h"

namespace coreplayer::globalization {

namespace {

struct ScriptRow {
    std::string_view script;
    int32_t direction;
};

constexpr ScriptRow kScriptDirections[] = {
    {"Arab", kRightToLeft}, {"Hebr", kRightToLeft}, {"Syrc", kRightToLeft}, {"Syre", kRightToLeft},
    {"Syrj", kRightToLeft}, {"Syrn", kRightToLeft}, {"Thaa", kRightToLeft}, {"Mong", kTopToBottom},
};

// The passes of the ordering: an exact match first, then a close one, then language and script.
constexpr uint32_t kPassThresholds[] = {0xFE00, 0xE400, 0xC000};
constexpr uint32_t kSameGroup = 0xC000;

} // namespace

std::unique_ptr<CaseConverter> CaseConverter::open(const LocaleRecord* requested, LocaleStatus& status)
{
    status = kStatusNoError;
    std::unique_ptr<CaseConverter> converter(new (std::nothrow) CaseConverter);
    if (!converter) {
        status = kStatusMemoryAllocationError;
        return nullptr;
    }
    if (!converter->m_locales.open(requested, kCollationKeyword, status))
        return nullptr;
    return converter;
}

// Text ends at its first NUL, so "ab", NUL, "cd" converts only "ab". Empty text returns early with
// no error and without a platform call.
std::u16string CaseConverter::convert(std::u16string_view text, bool toLowerCase, LocaleStatus& status) const
{
    status = kStatusNoError;
    const size_t nul = text.find(u'\0');
    if (nul != std::u16string_view::npos)
        text = text.substr(0, nul);
    if (text.empty())
        return {};
    const host::PlatformLocale* locale = m_locales.platformLocale();
    std::optional<std::u16string> converted = toLowerCase ? host::PlatformCaseMapping::toLower(text, locale)
                                                          : host::PlatformCaseMapping::toUpper(text, locale);
    if (!converted) {
        status = kStatusPlatformApiFailed;
        return {};
    }
    return *converted;
}

int32_t scriptDirection(const LocaleRecord* record, LocaleStatus& status)
{
    if (!record) {
        status = kStatusIllegalArgumentError;
        return kLeftToRight;
    }
    // The fallback warning goes into a local status and is dropped: a direction taken from the
    // likely script counts as a full success.
    LocaleStatus scriptStatus = kStatusNoError;
    const std::string_view script = record->scriptWithFallback(scriptStatus);
    status = kStatusNoError;
    for (const ScriptRow& row : kScriptDirections) {
        if (row.script == script)
            return row.direction;
    }
    return kLeftToRight;
}

// Entries before placed are final, and the rest are candidates still in their given order. Wanted
// locales are handled in groups, and each pass serves the whole group before the threshold drops,
// so an exact match for the group's second locale comes ahead of a merely close one for its first.
std::vector<std::string> determinePreferredLocales(const std::vector<std::string>& want,
                                                   const std::vector<std::string>& have, const char* keyword)
{
    if (want.empty() || have.empty())
        return {};
    std::vector<std::string> ordered = have;
    size_t placed = 0;
    for (size_t anchor = 0; anchor < want.size();) {
        size_t groupEnd = anchor + 1;
        // Members are compared with the group's first locale, not with each other, and must be
        // consecutive: a different language in between starts a new group.
        while (groupEnd < want.size() &&
               scoreLocaleNames(want[groupEnd].c_str(), want[anchor].c_str(), keyword) >= kSameGroup)
            ++groupEnd;
        for (uint32_t threshold : kPassThresholds) {
            for (size_t w = anchor; w < groupEnd; ++w) {
                while (placed < ordered.size()) {
                    size_t best = ordered.size();
                    uint32_t bestScore = 0;
                    for (size_t h = placed; h < ordered.size(); ++h) {
                        const uint32_t score = scoreLocaleNames(want[w].c_str(), ordered[h].c_str(), keyword);
                        // The strict comparison gives ties to the earlier candidate. A score of
                        // 0xE800 fails the first pass and is taken in the second, whose threshold
                        // is 0xE400.
                        if (score >= threshold && score > bestScore) {
                            best = h;
                            bestScore = score;
                        }
                    }
                    if (best == ordered.size())
                        break;
                    std::string chosen = std::move(ordered[best]);
                    // Moving one entry forward by erase and insert keeps the order of the
                    // remaining candidates, on which the tie rule depends.
                    ordered.erase(ordered.begin() + std::ptrdiff_t(best));
                    ordered.insert(ordered.begin() + std::ptrdiff_t(placed), std::move(chosen));
                    ++placed;
                }
            }
        }
        anchor = groupEnd;
    }
    // Cuts off the locales that no wanted one matched with at least 0xC000.
    ordered.resize(placed);
    return ordered;
}

} // namespace coreplayer::globalization
