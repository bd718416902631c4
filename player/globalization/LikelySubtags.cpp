/*
 * Answers four lookups over constant tables: the usual script and region of a language, the script
 * or region that a particular pair calls for instead, and the platform's name for a calendar. The
 * language table is searched by halves and so depends on its order; the small tables are scanned
 * from the top. Nothing is built or changed at run time, so the pointers and views returned stay
 * good for the life of the process. Codes are compared exactly, case included.
 */
#include "player/globalization/LikelySubtags.h"

#include <algorithm>
#include <iterator>

namespace coreplayer::globalization {

namespace {

// Sorted by language.
constexpr LikelySubtags kLikelySubtags[] = {
    {"aa", "Latn", "ET"}, {"ab", "Cyrl", "GE"}, {"ady", "Cyrl", "RU"}, {"af", "Latn", "ZA"}, {"ak", "Latn", "GH"},
    {"am", "Ethi", "ET"}, {"ar", "Arab", "SA"}, {"arn", "Latn", "CL"}, {"as", "Beng", "IN"}, {"ast", "Latn", "ES"},
    {"av", "Cyrl", "RU"}, {"ay", "Latn", "BO"}, {"az", "Latn", "AZ"}, {"ba", "Cyrl", "RU"}, {"be", "Cyrl", "BY"},
    {"bg", "Cyrl", "BG"}, {"bi", "Latn", "VU"}, {"bn", "Beng", "BD"}, {"bo", "Tibt", "CN"}, {"br", "Latn", "FR"},
    {"bs", "Latn", "BA"}, {"ca", "Latn", "ES"}, {"ce", "Cyrl", "RU"}, {"ceb", "Latn", "PH"}, {"ch", "Latn", "GU"},
    {"chk", "Latn", "FM"}, {"co", "Latn", "FR"}, {"cpe", "Latn", ""}, {"crk", "Cans", "CA"}, {"cs", "Latn", "CZ"},
    {"cwd", "Cans", "CA"}, {"cy", "Latn", "GB"}, {"da", "Latn", "DK"}, {"de", "Latn", "DE"}, {"dsb", "Latn", "DE"},
    {"dv", "Thaa", "MV"}, {"dz", "Tibt", "BT"}, {"ee", "Latn", "GH"}, {"efi", "Latn", "NG"}, {"el", "Grek", "GR"},
    {"en", "Latn", "US"}, {"eo", "Latn", ""}, {"es", "Latn", "ES"}, {"et", "Latn", "EE"}, {"eu", "Latn", "ES"},
    {"fa", "Arab", "IR"}, {"fi", "Latn", "FI"}, {"fil", "Latn", "PH"}, {"fj", "Latn", "FJ"}, {"fo", "Latn", "FO"},
    {"fr", "Latn", "FR"}, {"frr", "Latn", "DE"}, {"frs", "Latn", "DE"}, {"fur", "Latn", "IT"}, {"fy", "Latn", "NL"},
    {"ga", "Latn", "IE"}, {"gaa", "Latn", "GH"}, {"gd", "Latn", "GB"}, {"gil", "Latn", "KI"}, {"gl", "Latn", "ES"},
    {"gn", "Latn", "PY"}, {"gsw", "Latn", "FR"}, {"gu", "Gujr", "IN"}, {"gv", "Latn", "IM"}, {"ha", "Latn", "NG"},
    {"haw", "Latn", "US"}, {"he", "Hebr", "IL"}, {"hi", "Deva", "IN"}, {"hil", "Latn", "PH"}, {"ho", "Latn", "PG"},
    {"hr", "Latn", "HR"}, {"hsb", "Latn", "DE"}, {"ht", "Latn", "HT"}, {"hu", "Latn", "HU"}, {"hy", "Armn", "AM"},
    {"id", "Latn", "ID"}, {"ig", "Latn", "NG"}, {"ii", "Yiii", "CN"}, {"ilo", "Latn", "PH"}, {"in", "Latn", "ID"},
    {"inh", "Cyrl", "RU"}, {"is", "Latn", "IS"}, {"it", "Latn", "IT"}, {"iu", "Cans", "CA"}, {"iw", "Hebr", "IL"},
    {"ja", "Jpan", "JP"}, {"jv", "Latn", "ID"}, {"ka", "Geor", "GE"}, {"kaj", "Latn", "NG"}, {"kam", "Latn", "KE"},
    {"kbd", "Cyrl", "RU"}, {"kha", "Latn", "IN"}, {"kk", "Cyrl", "KZ"}, {"kl", "Latn", "GL"}, {"km", "Khmr", "KH"},
    {"kn", "Knda", "IN"}, {"ko", "Kore", "KR"}, {"koi", "Cyrl", "RU"}, {"kok", "Deva", "IN"}, {"kos", "Latn", "FM"},
    {"kpe", "Latn", "LR"}, {"kpv", "Cyrl", "RU"}, {"krc", "Cyrl", "RU"}, {"ks", "Arab", "IN"}, {"ku", "Arab", "IQ"},
    {"kum", "Cyrl", "RU"}, {"kw", "Latn", "GB"}, {"ky", "Cyrl", "KG"}, {"la", "Latn", "VA"}, {"lah", "Arab", "PK"},
    {"lb", "Latn", "LU"}, {"lbe", "Cyrl", "RU"}, {"lez", "Cyrl", "RU"}, {"ln", "Latn", "CD"}, {"lo", "Laoo", "LA"},
    {"lt", "Latn", "LT"}, {"lv", "Latn", "LV"}, {"mai", "Deva", "IN"}, {"mdf", "Cyrl", "RU"}, {"mdh", "Latn", "PH"},
    {"men", "Latn", "SL"}, {"mg", "Latn", "MG"}, {"mh", "Latn", "MH"}, {"mi", "Latn", "NZ"}, {"mk", "Cyrl", "MK"},
    {"ml", "Mlym", "IN"}, {"mn", "Cyrl", "MN"}, {"mo", "Latn", "MD"}, {"moh", "Latn", "CA"}, {"mr", "Deva", "IN"},
    {"ms", "Latn", "MY"}, {"mt", "Latn", "MT"}, {"my", "Mymr", "MM"}, {"myv", "Cyrl", "RU"}, {"na", "Latn", "NR"},
    {"nb", "Latn", "NO"}, {"nd", "Latn", "ZW"}, {"nds", "Latn", "DE"}, {"ne", "Deva", "NP"}, {"niu", "Latn", "NU"},
    {"nl", "Latn", "NL"}, {"nn", "Latn", "NO"}, {"no", "Latn", "NO"}, {"nqo", "Nkoo", ""}, {"nr", "Latn", "ZA"},
    {"nso", "Latn", "ZA"}, {"ny", "Latn", "MW"}, {"oc", "Latn", "FR"}, {"om", "Latn", "ET"}, {"or", "Orya", "IN"},
    {"os", "Cyrl", "GE"}, {"pa", "Guru", "IN"}, {"pag", "Latn", "PH"}, {"pap", "Latn", "AN"}, {"pau", "Latn", "PW"},
    {"pl", "Latn", "PL"}, {"pon", "Latn", "FM"}, {"prs", "Arab", "AF"}, {"ps", "Arab", "AF"}, {"pt", "Latn", "BR"},
    {"qu", "Latn", "PE"}, {"qut", "Latn", "GT"}, {"quz", "Latn", "BO"}, {"rm", "Latn", "CH"}, {"rn", "Latn", "BI"},
    {"ro", "Latn", "RO"}, {"ru", "Cyrl", "RU"}, {"rw", "Latn", "RW"}, {"sa", "Deva", "IN"}, {"sah", "Cyrl", "RU"},
    {"sat", "Beng", "IN"}, {"sd", "Arab", "IN"}, {"se", "Latn", "NO"}, {"sg", "Latn", "CF"}, {"si", "Sinh", "LK"},
    {"sid", "Latn", "ET"}, {"sk", "Latn", "SK"}, {"sl", "Latn", "SI"}, {"sm", "Latn", "WS"}, {"sma", "Latn", "NO"},
    {"smj", "Latn", "NO"}, {"smn", "Latn", "FI"}, {"sms", "Latn", "FI"}, {"sn", "Latn", "ZW"}, {"so", "Latn", "SO"},
    {"son", "Latn", ""}, {"sq", "Latn", "AL"}, {"sr", "Cyrl", "RS"}, {"ss", "Latn", "ZA"}, {"st", "Latn", "ZA"},
    {"su", "Latn", "ID"}, {"sv", "Latn", "SE"}, {"sw", "Latn", "TZ"}, {"swb", "Arab", "KM"}, {"syr", "Syrc", "SY"},
    {"ta", "Taml", "IN"}, {"te", "Telu", "IN"}, {"tem", "Latn", "SL"}, {"tet", "Latn", "TL"}, {"tg", "Cyrl", "TJ"},
    {"th", "Thai", "TH"}, {"ti", "Ethi", "ET"}, {"tig", "Ethi", "ER"}, {"tk", "Latn", "TM"}, {"tkl", "Latn", "TK"},
    {"tl", "Latn", "PH"}, {"tmh", "Latn", "NG"}, {"tn", "Latn", "ZA"}, {"to", "Latn", "TO"}, {"tpi", "Latn", "PG"},
    {"tr", "Latn", "TR"}, {"trv", "Latn", "TW"}, {"ts", "Latn", "ZA"}, {"tsg", "Latn", "PH"}, {"tt", "Cyrl", "RU"},
    {"tts", "Thai", "TH"}, {"tvl", "Latn", "TV"}, {"tw", "Latn", "GH"}, {"ty", "Latn", "PF"}, {"tyv", "Cyrl", "RU"},
    {"tzm", "Latn", "DZ"}, {"udm", "Cyrl", "RU"}, {"ug", "Arab", "CN"}, {"uk", "Cyrl", "UA"}, {"uli", "Latn", "FM"},
    {"ur", "Arab", "PK"}, {"uz", "Cyrl", "UZ"}, {"ve", "Latn", "ZA"}, {"vi", "Latn", "VN"}, {"wal", "Ethi", "ET"},
    {"war", "Latn", "PH"}, {"wo", "Latn", "SN"}, {"xh", "Latn", "ZA"}, {"yap", "Latn", "FM"}, {"yi", "Hebr", ""},
    {"yo", "Latn", "NG"}, {"za", "Hans", "CN"}, {"zbl", "Blis", ""}, {"zh", "Hans", "CN"}, {"zu", "Latn", "ZA"},
};

// One shape serves both pair tables: second is a region and answer a script in the first, and the
// other way round in the second.
struct PairRow {
    std::string_view language;
    std::string_view second;
    std::string_view answer;
};

// Holds pairs whose script differs from the one in the language's own row: zh is Hans there, but
// zh with TW, HK or MO is Hant here. The order of rows is free, since findPair() scans them all,
// but a pair should occur once because the first hit wins.
constexpr PairRow kScriptByRegion[] = {
    {"az", "IR", "Arab"}, {"ha", "SD", "Arab"}, {"ku", "TR", "Latn"}, {"mn", "CN", "Mong"}, {"pa", "PK", "Arab"},
    {"uz", "AF", "Arab"}, {"zh", "HK", "Hant"}, {"zh", "MO", "Hant"}, {"zh", "TW", "Hant"},
};

// Not a mirror of the table above. Three regions lead to Hant, yet zh with Hant leads back to TW
// alone, and ha with Arab has no row although ha with SD has one. A change in one table therefore
// does not carry over to the other.
constexpr PairRow kRegionByScript[] = {
    {"az", "Arab", "IR"}, {"ku", "Latn", "TR"}, {"mn", "Mong", "CN"}, {"pa", "Arab", "PK"},
    {"uz", "Arab", "AF"}, {"zh", "Hani", "CN"}, {"zh", "Hans", "CN"}, {"zh", "Hant", "TW"},
};

// Both names are calendar values without their keyword; the caller puts the platform's name where
// the script's stood.
struct CalendarRow {
    std::string_view scriptName;
    std::string_view platformName;
};

// Only names that differ between the two sides belong here. A calendar that both call the same
// gets an empty answer, and the locale matching then asks the platform whether it has a calendar
// of that name.
constexpr CalendarRow kCalendarNames[] = {
    {"arabic", "islamic"},
    {"civil-arabic", "islamic-civil"},
    {"thai-buddhist", "buddhist"},
};

// The array is taken by reference so that its length is deduced and a new row needs no count
// changed. No row has an empty answer, so an empty result can only mean that the pair was not
// found.
template <size_t N>
std::string_view findPair(const PairRow (&rows)[N], std::string_view language, std::string_view second)
{
    for (const PairRow& row : rows) {
        if (row.language == language && row.second == second)
            return row.answer;
    }
    return {};
}

} // namespace

// New rows must go in at their sorted place, such as fil between fi and fj, or the search can miss
// them and their neighbours. Old and new codes have rows of their own (iw and he, in and id),
// since no code is translated before the search. A row that is found may still have an empty
// region, as eo and yi do, so callers must allow for that as well as for null.
const LikelySubtags* LikelySubtagsTable::forLanguage(std::string_view language)
{
    const auto* row = std::lower_bound(std::begin(kLikelySubtags), std::end(kLikelySubtags), language,
                                       [](const LikelySubtags& r, std::string_view key) { return r.language < key; });
    // lower_bound gives the first row not less than the key, which need not be the key's own: xx
    // lands on yap and is turned down by the comparison. zz sorts behind the last row, zu, and
    // gives the end, so the end must be tested before the row is read.
    return row != std::end(kLikelySubtags) && row->language == language ? row : nullptr;
}

// For zh and TW the answer is Hant. For zh and CN it is empty, which means that the region calls
// for no exception and the usual script in the language's row holds.
std::string_view LikelySubtagsTable::scriptForRegion(std::string_view language, std::string_view region)
{
    return findPair(kScriptByRegion, language, region);
}

// For uz and Arab the answer is AF, where the language's row has UZ. An empty answer does not mean
// that the script is unknown, just that it has no region of its own here.
std::string_view LikelySubtagsTable::regionForScript(std::string_view language, std::string_view script)
{
    return findPair(kRegionByScript, language, script);
}

// Takes the script's spelling and gives the platform's: civil-arabic becomes islamic-civil. A name
// already in the platform's spelling, such as buddhist, is not in the searched column and gives an
// empty view.
std::string_view LikelySubtagsTable::platformCalendarName(std::string_view calendar)
{
    for (const CalendarRow& row : kCalendarNames) {
        if (row.scriptName == calendar)
            return row.platformName;
    }
    return {};
}

} // namespace coreplayer::globalization
