/*
 * Maps a locale string to a record in a constant table holding a language, an optional region,
 * flags and an OpenType tag. parseLanguageTag cuts the string into subtags in place, without
 * copying, and findLanguageRecord scans the table for them. The pointers returned lead into that
 * table, so callers own nothing and records can be told apart by address. Record 0 answers for
 * whatever is not listed, and parentLanguageRecord climbs towards it for callers that need a wider
 * fallback.
 */
#include "player/text/fontengine/font/unicode/LanguageRecords.h"

#include <cstring>

namespace fontengine {

namespace {

// Packs the first character into the top byte, so "dflt" becomes 0x64666C74. The array reference
// accepts just a literal of four characters and its NUL; a shorter tag must be padded with spaces
// or it does not compile.
constexpr uint32_t tag(const char (&t)[5])
{
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
           uint8_t(t[3]);
}

// Record 0 is the default; a region record follows its language's record.
constexpr LanguageRecord kLanguages[] = {
    {"", "", 0, tag("dflt")},
    {"af", "", 0, tag("AFK ")},
    {"am", "", 0, tag("AMH ")},
    {"ar", "", kLanguageRightToLeft, tag("ARA ")},
    {"arn", "", 0, tag("MAP ")},
    {"as", "", 0, tag("ASM ")},
    {"az", "", kLanguageTurkic, tag("AZE ")},
    {"ba", "", 0, tag("BSH ")},
    {"be", "", 0, tag("BEL ")},
    {"bg", "", 0, tag("BGR ")},
    {"bin", "", 0, tag("EDO ")},
    {"bn", "", 0, tag("BEN ")},
    {"bo", "", 0, tag("TIB ")},
    {"br", "", 0, tag("BRE ")},
    {"bs", "", 0, tag("BOS ")},
    {"ca", "", 0, tag("CAT ")},
    {"chr", "", 0, tag("CHR ")},
    {"co", "", 0, tag("COS ")},
    {"cs", "", 0, tag("CSY ")},
    {"cy", "", 0, tag("WEL ")},
    {"da", "", 0, tag("DAN ")},
    {"de", "", 0, tag("DEU ")},
    {"dsb", "", 0, tag("SOR ")},
    {"dv", "", kLanguageRightToLeft, tag("DHV ")},
    {"dz", "", 0, tag("DZN ")},
    {"el", "", 0, tag("ELL ")},
    {"en", "", 0, tag("ENG ")},
    {"es", "", 0, tag("ESP ")},
    {"et", "", 0, tag("ETI ")},
    {"eu", "", 0, tag("EUQ ")},
    {"fa", "", 0, tag("FAR ")},
    {"fi", "", 0, tag("FIN ")},
    {"fil", "", 0, tag("PIL ")},
    {"fo", "", 0, tag("FOS ")},
    {"fr", "", 0, tag("FRA ")},
    {"fy", "", 0, tag("FRI ")},
    {"ga", "", 0, tag("GAE ")},
    {"gd", "", 0, tag("GAE ")},
    {"gl", "", 0, tag("GAL ")},
    {"gn", "", 0, tag("GUA ")},
    {"gu", "", 0, tag("GUJ ")},
    {"ha", "", 0, tag("HAU ")},
    {"haw", "", 0, tag("HAW ")},
    {"he", "", kLanguageRightToLeft, tag("IWR ")},
    {"hi", "", 0, tag("HIN ")},
    {"hr", "", 0, tag("HRV ")},
    {"hsb", "", 0, tag("SOR ")},
    {"hu", "", 0, tag("HUN ")},
    {"hy", "", 0, tag("HYE ")},
    {"id", "", 0, tag("IND ")},
    {"ig", "", 0, tag("IBO ")},
    {"ii", "", 0, tag("MYI ")},
    {"is", "", 0, tag("ISL ")},
    {"it", "", 0, tag("ITA ")},
    {"iu", "", 0, tag("INU ")},
    {"iw", "", kLanguageRightToLeft, tag("IWR ")},
    {"ja", "", 0, tag("JAN ")},
    {"ji", "", 0, tag("JII ")},
    {"ka", "", 0, tag("KAT ")},
    {"kk", "", 0, tag("KAZ ")},
    {"kl", "", 0, tag("GRN ")},
    {"km", "", 0, tag("KHM ")},
    {"kn", "", 0, tag("KAN ")},
    {"ko", "", 0, tag("KOR ")},
    {"kok", "", 0, tag("KOK ")},
    {"kr", "", 0, tag("KNR ")},
    {"ks", "", 0, tag("KSH ")},
    {"ky", "", 0, tag("KIR ")},
    {"la", "", 0, tag("LAT ")},
    {"lb", "", 0, tag("LTZ ")},
    {"lo", "", 0, tag("LAO ")},
    {"lt", "", 0, tag("LTH ")},
    {"lv", "", 0, tag("LVI ")},
    {"mg", "", 0, tag("MLG ")},
    {"mi", "", 0, tag("MRI ")},
    {"mk", "", 0, tag("MKD ")},
    {"ml", "", 0, tag("MAL ")},
    {"mn", "", 0, tag("MNG ")},
    {"mni", "", 0, tag("MNI ")},
    {"mo", "", 0, tag("MOL ")},
    {"mr", "", 0, tag("MAR ")},
    {"ms", "", 0, tag("MLY ")},
    {"mt", "", 0, tag("MTS ")},
    {"my", "", 0, tag("BRM ")},
    {"ne", "", 0, tag("NEP ")},
    {"nl", "", 0, tag("NLD ")},
    {"no", "", 0, tag("NOR ")},
    {"nso", "", 0, tag("SOT ")},
    {"oc", "", 0, tag("OCI ")},
    {"om", "", 0, tag("ORO ")},
    {"or", "", 0, tag("ORI ")},
    {"pa", "", 0, tag("PAN ")},
    {"pap", "", 0, tag("PAP ")},
    {"pl", "", 0, tag("PLK ")},
    {"ps", "", 0, tag("PAS ")},
    {"pt", "", 0, tag("PTG ")},
    {"qu", "", 0, tag("QUB ")},
    {"rm", "", 0, tag("RMS ")},
    {"ro", "", 0, tag("ROM ")},
    {"ru", "", 0, tag("RUS ")},
    {"rw", "", 0, tag("KIN ")},
    {"sa", "", 0, tag("SAN ")},
    {"sah", "", 0, tag("YAK ")},
    {"sd", "", 0, tag("SND ")},
    {"se", "", 0, tag("NSM ")},
    {"si", "", 0, tag("SNH ")},
    {"sk", "", 0, tag("SKY ")},
    {"sl", "", 0, tag("SLV ")},
    {"sma", "", 0, tag("SSM ")},
    {"smj", "", 0, tag("LSM ")},
    {"smn", "", 0, tag("ISM ")},
    {"sms", "", 0, tag("SKS ")},
    {"so", "", 0, tag("SML ")},
    {"sq", "", 0, tag("SQI ")},
    {"sr", "", 0, tag("SRB ")},
    {"st", "", 0, tag("SXT ")},
    {"sv", "", 0, tag("SVE ")},
    {"sw", "", 0, tag("SWK ")},
    {"syr", "", kLanguageRightToLeft, tag("SYR ")},
    {"ta", "", 0, tag("TAM ")},
    {"te", "", 0, tag("TEL ")},
    {"tg", "", 0, tag("TAJ ")},
    {"th", "", 0, tag("THA ")},
    {"ti", "", 0, tag("TGY ")},
    {"tk", "", 0, tag("TKM ")},
    {"tn", "", 0, tag("TNA ")},
    {"tr", "", kLanguageTurkic, tag("TRK ")},
    {"ts", "", 0, tag("TSG ")},
    {"tt", "", 0, tag("TAT ")},
    {"ug", "", 0, tag("UYG ")},
    {"uk", "", 0, tag("UKR ")},
    {"ur", "", kLanguageRightToLeft, tag("URD ")},
    {"uz", "", 0, tag("UZB ")},
    {"ve", "", 0, tag("VEN ")},
    {"vi", "", 0, tag("VIT ")},
    {"wo", "", 0, tag("WLF ")},
    {"xh", "", 0, tag("XHS ")},
    {"yo", "", 0, tag("YBA ")},
    {"zh", "", 0, tag("ZHS ")},
    {"zh", "CN", 0, tag("ZHS ")},
    {"zh", "HK", 0, tag("ZHS ")},
    {"zh", "MO", 0, tag("ZHS ")},
    {"zh", "TW", 0, tag("ZHT ")},
    {"zu", "", 0, tag("ZUL ")},
};
constexpr int32_t kLanguageCount = sizeof(kLanguages) / sizeof(kLanguages[0]);

// The capacity bounds the scan, so a field that fills its array without a NUL is still measured
// correctly.
int32_t fieldLength(const char* field, int32_t capacity)
{
    int32_t n = 0;
    while (n < capacity && field[n] != 0)
        ++n;
    return n;
}

// Lengths are compared first, which keeps memcmp inside the field and stops "zh" from matching
// "zho". The comparison is case-sensitive: "ZH" does not match "zh".
bool fieldEquals(const char* field, int32_t capacity, const char* text, int32_t length)
{
    return fieldLength(field, capacity) == length && std::memcmp(field, text, static_cast<size_t>(length)) == 0;
}

bool isSeparator(char c) { return c == '-' || c == '_'; }

// The length of the subtag at text[from], up to a separator, a NUL or the end.
int32_t subtagLength(const char* text, int32_t from, int32_t length)
{
    int32_t end = from;
    while (end < length && text[end] != 0 && !isSeparator(text[end]))
        ++end;
    return end - from;
}

} // namespace

const LanguageRecord* defaultLanguageRecord() { return &kLanguages[0]; }

const LanguageRecord* findLanguageRecord(const char* language, int32_t languageLength, const char* region,
                                         int32_t regionLength)
{
    // Scanning backwards meets region records before their language's plain record, so the first
    // hit is the most specific one. For "zh" with "SG", the TW, MO, HK and CN records are passed
    // over and plain "zh" is returned. A region record placed before its plain record would not be
    // found.
    for (int32_t i = kLanguageCount - 1; i > 0; --i) {
        const LanguageRecord& record = kLanguages[i];
        if (!fieldEquals(record.language, sizeof(record.language), language, languageLength))
            continue;
        int32_t recordRegion = fieldLength(record.region, sizeof(record.region));
        // A record without a region accepts whatever region was asked for, including none; a null
        // region skips the region records.
        if (recordRegion == 0 || (region && fieldEquals(record.region, sizeof(record.region), region, regionLength)))
            return &record;
    }
    return &kLanguages[0];
}

// For "zh-Hant-TW" the language length is 2, the script starts at 3, and the region is found at 8
// with length 2. An empty string gives a language length of 0, which matches no listed language
// and so ends at record 0.
const LanguageRecord* parseLanguageTag(const char* locale, int32_t length)
{
    int32_t languageLength = subtagLength(locale, 0, length);
    int32_t at = languageLength;
    const char* region = nullptr;
    int32_t regionLength = 0;
    if (at < length && isSeparator(locale[at])) {
        ++at;
        int32_t next = subtagLength(locale, at, length);
        // Four characters are taken as a script by length alone; the contents are not checked.
        if (next == 4) {
            at += next;
            // The increment steps over the separator before measuring, and it must stay in effect
            // afterwards because the region pointer is built from the same position.
            if (at < length && isSeparator(locale[at]))
                next = subtagLength(locale, ++at, length);
            else
                next = 0;
        }
        // Other lengths leave the region null, as does "zh-Hant", where nothing follows the
        // script. The regions in the table have two letters, so one of three characters ends at
        // the plain language record.
        if (next == 2 || next == 3) {
            region = locale + at;
            regionLength = next;
        }
    }
    return findLanguageRecord(locale, languageLength, region, regionLength);
}

const LanguageRecord* parentLanguageRecord(const LanguageRecord* record)
{
    // The default is recognised by its address and ends the chain, so a loop over parents
    // terminates.
    if (!record || record == &kLanguages[0])
        return nullptr;
    if (fieldLength(record->region, sizeof(record->region)) == 0)
        return &kLanguages[0];
    // Passing a null region rules out the region records, so "zh" with "TW" leads to plain "zh"
    // and not back to itself.
    return findLanguageRecord(record->language, fieldLength(record->language, sizeof(record->language)), nullptr, 0);
}

// A null record gets the same tag as record 0, so the end of a parent chain can be passed in
// directly.
uint32_t languageSystemTag(const LanguageRecord* record) { return record ? record->tag : tag("dflt"); }

// The flags are a bit set, tested one bit at a time; a null record counts as not Turkic.
bool isTurkicLanguage(const LanguageRecord* record) { return record && (record->flags & kLanguageTurkic); }

bool isRightToLeftLanguage(const LanguageRecord* record) { return record && (record->flags & kLanguageRightToLeft); }

} // namespace fontengine
