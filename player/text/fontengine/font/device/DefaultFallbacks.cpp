/*
 * Fills a fallback registry with the device fonts to try for each script and for each character
 * class, the latter also by language. Font names are widened to UTF-16 at compile time and wrapped
 * in style requests, whose addresses go to the registry. The scripts and classes helpers expand
 * lists into single registrations, font by font in list order. Some classes are registered from
 * several places, so the order of the calls in installDefaultFallbacks also sets the order in
 * which their fonts arrive.
 */
#include <cstddef>
#include <initializer_list>

#include "player/text/fontengine/font/device/FontLibraryContext.h"
#include "player/text/fontengine/font/fallback/FallbackFontRegistry.h"
#include "player/text/fontengine/font/unicode/LanguageRecords.h"
#include "player/text/fontengine/font/unicode/UnicodeProperties.h"

namespace fontengine {

namespace {

// N is deduced from the literal and counts its terminator, so units holds N - 1 characters: "Heiti
// J" has N = 8 and 7 units. The name has no terminator of its own and is bounded by nameLength.
template <size_t N>
struct AsciiName {
    uint16_t units[N - 1] = {};
    constexpr AsciiName(const char (&text)[N])
    {
        // The cast goes through uint8_t so that a char above 127 would not be sign-extended into
        // the 16-bit unit.
        for (size_t i = 0; i + 1 < N; ++i)
            units[i] = static_cast<uint8_t>(text[i]);
    }
    // The request points into this object, so it is valid only while the AsciiName lives. The
    // names below are namespace constants for that reason, and a temporary would leave a dangling
    // pointer.
    constexpr FontStyleRequest request() const { return {units, static_cast<int32_t>(N - 1), 0, 0}; }
};

constexpr AsciiName kTimesName("Times New Roman");
constexpr AsciiName kGothicNeoName("AppleSDGothicNeo-Regular");
constexpr AsciiName kUnicodeName("Arial Unicode MS");
constexpr AsciiName kThonburiName("Thonburi");
constexpr AsciiName kHeitiTcName("Heiti TC");
constexpr AsciiName kHeitiScName("Heiti SC");
constexpr AsciiName kHeitiJName("Heiti J");
constexpr AsciiName kHeitiKName("Heiti K");
constexpr AsciiName kHiraginoName("Hiragino Kaku Gothic ProN");
constexpr AsciiName kBanglaName("Bangla Sangam MN");
constexpr AsciiName kGurmukhiName("Gurmukhi MN");
constexpr AsciiName kGujaratiName("Gujarati Sangam MN");
constexpr AsciiName kOriyaName("Oriya Sangam MN");
constexpr AsciiName kTamilName("Tamil Sangam MN");
constexpr AsciiName kTeluguName("Telugu Sangam MN");
constexpr AsciiName kKannadaName("Kannada Sangam MN");
constexpr AsciiName kMalayalamName("Malayalam Sangam MN");
constexpr AsciiName kDevanagariName("Devanagari Sangam MN");

constexpr FontStyleRequest kTimes = kTimesName.request();
constexpr FontStyleRequest kGothicNeo = kGothicNeoName.request();
constexpr FontStyleRequest kUnicode = kUnicodeName.request();
constexpr FontStyleRequest kThonburi = kThonburiName.request();
constexpr FontStyleRequest kHeitiTc = kHeitiTcName.request();
constexpr FontStyleRequest kHeitiSc = kHeitiScName.request();
constexpr FontStyleRequest kHeitiJ = kHeitiJName.request();
constexpr FontStyleRequest kHeitiK = kHeitiKName.request();
constexpr FontStyleRequest kHiragino = kHiraginoName.request();
// The order is significant: installDefaultFallbacks pairs entry i with character class 11 + i, so
// inserting or moving a name shifts the classes of those after it.
constexpr FontStyleRequest kIndic[] = {
    kBanglaName.request(), kGurmukhiName.request(), kGujaratiName.request(), kOriyaName.request(),
    kTamilName.request(),  kTeluguName.request(),   kKannadaName.request(),  kMalayalamName.request(),
};
constexpr FontStyleRequest kDevanagari = kDevanagariName.request();

// Measures the tag up to its terminator because parseLanguageTag takes an explicit length.
const LanguageRecord* locale(const char* tag)
{
    int32_t length = 0;
    while (tag[length])
        ++length;
    return parseLanguageTag(tag, length);
}

// Registers every font for every code under the default language, finishing one code before
// starting the next. For Hangul that means kGothicNeo, then kTimes.
void scripts(FallbackFontRegistry* registry, std::initializer_list<int32_t> codes,
             std::initializer_list<const FontStyleRequest*> fonts)
{
    for (int32_t code : codes) {
        for (const FontStyleRequest* font : fonts)
            registerScriptFallback(registry, code, defaultLanguageRecord(), font);
    }
}

// Works like scripts, but keyed by character class and with the language chosen by the caller.
void classes(FallbackFontRegistry* registry, std::initializer_list<int32_t> characterClasses,
             const LanguageRecord* language, std::initializer_list<const FontStyleRequest*> fonts)
{
    for (int32_t characterClass : characterClasses) {
        for (const FontStyleRequest* font : fonts)
            registerClassFallback(registry, characterClass, language, font);
    }
}

void installScriptFallbacks(FallbackFontRegistry* registry)
{
    scripts(registry, {kScriptArabic, kScriptCyrillic, kScriptGreek, kScriptHebrew, kScriptLatin}, {&kTimes});
    scripts(registry, {kScriptHangul}, {&kGothicNeo, &kTimes});
    scripts(registry, {kScriptArmenian, kScriptGeorgian}, {&kUnicode});
    scripts(registry, {kScriptThai}, {&kThonburi, &kUnicode});
    scripts(registry, {kScriptLao}, {&kUnicode});
}

void installEastAsianFallbacks(FallbackFontRegistry* registry)
{
    const LanguageRecord* root = defaultLanguageRecord();
    // Each class gets twelve registrations: one for each of the four Chinese locales, two each for
    // Japanese and Korean, and four under the default language.
    for (int32_t characterClass : {44, 45, 46, 47, 60, 56, 55, 61, 96, 52}) {
        classes(registry, {characterClass}, locale("zh_HK"), {&kHeitiTc});
        classes(registry, {characterClass}, locale("zh_TW"), {&kHeitiTc});
        classes(registry, {characterClass}, locale("zh_MO"), {&kHeitiTc});
        classes(registry, {characterClass}, locale("zh_CN"), {&kHeitiSc});
        classes(registry, {characterClass}, locale("ja"), {&kHiragino, &kHeitiJ});
        classes(registry, {characterClass}, locale("ko"), {&kGothicNeo, &kHeitiK});
        classes(registry, {characterClass}, root, {&kTimes, &kHeitiTc, &kHeitiSc, &kHiragino});
    }
    classes(registry, {57}, locale("zh_CN"), {&kHeitiSc});
    classes(registry, {57}, root, {&kHeitiTc});
    classes(registry, {58}, root, {&kHiragino});
    classes(registry, {53}, root, {&kHiragino});
    classes(registry, {6}, root, {&kUnicode});
    // Five of these classes were in the loop above, so kUnicode comes after their four
    // default-language fonts; class 48 gets it as its only font.
    classes(registry, {48, 45, 44, 47, 46, 60}, root, {&kUnicode});
}

} // namespace

void installDefaultFallbacks(FallbackFontRegistry* registry)
{
    const LanguageRecord* root = defaultLanguageRecord();
    installScriptFallbacks(registry);
    classes(registry, {0, 1, 2, 5, 6}, root, {&kTimes});
    classes(registry, {20}, root, {&kThonburi, &kUnicode});
    classes(registry, {21}, root, {&kUnicode});
    // Both classes recur in installEastAsianFallbacks, which registers kTimes for them again,
    // followed by the other East Asian fonts.
    classes(registry, {47, 46}, root, {&kTimes});
    installEastAsianFallbacks(registry);
    // The bound must match the length of kIndic. Class 13, for example, gets entry 2, the Gujarati
    // font.
    for (int32_t i = 0; i < 8; ++i)
        classes(registry, {11 + i}, root, {&kIndic[i]});
    classes(registry, {10}, root, {&kDevanagari});
}

} // namespace fontengine
