/*
 * Picks the shaping and positioning functions for a script. A table built at compile time maps
 * each script code to a small index, and that index selects one pair of functions, so a lookup
 * costs a bounds check and two array reads.
 */
#include "player/text/fontengine/layout/shaping/ShaperTable.h"

#include <array>
#include <cstddef>

#include "player/text/fontengine/font/unicode/UnicodeProperties.h"
#include "player/text/fontengine/layout/shaping/DefaultShapers.h"
#include "player/text/fontengine/layout/shaping/IndicShaper.h"
#include "player/text/fontengine/layout/shaping/ThaiLaoShaper.h"
#include "player/text/fontengine/layout/shaping/TibetanShaper.h"

namespace fontengine {

namespace {

// The values are positions in kPairs, so both lists must keep the same order.
enum ShaperIndex : uint8_t {
    kPairDefault = 0,
    kPairArabic = 1,
    kPairHebrew = 2,
    kPairIndic = 3,
    kPairKhmer = 4,
    kPairThaiLao = 5,
    kPairTibetan = 6,
};

constexpr ShaperPair kPairs[7] = {
    {shapeDefault, positionDefault},
    {shapeArabic, positionArabic},
    {shapeHebrew, positionHebrew},
    {shapeIndic, positionIndic},
    {shapeKhmer, positionKhmer},
    {shapeThaiLao, positionThaiLao},
    {shapeTibetan, positionTibetan},
};

constexpr std::size_t kTableSize = 128;

constexpr std::array<uint8_t, kTableSize> makeScriptTable()
{
    // Zero-filled entries equal kPairDefault, so a script without a line below gets the default
    // pair.
    std::array<uint8_t, kTableSize> table{};
    table[kScriptArabic] = kPairArabic;
    table[kScriptHebrew] = kPairHebrew;
    for (uint32_t indic : {kScriptBengali, kScriptDevanagari, kScriptGujarati, kScriptGurmukhi, kScriptKannada,
                           kScriptMalayalam, kScriptOriya, kScriptSinhala, kScriptTamil, kScriptTelugu})
        table[indic] = kPairIndic;
    table[kScriptKhmer] = kPairKhmer;
    table[kScriptLao] = kPairThaiLao;
    table[kScriptThai] = kPairThaiLao;
    table[kScriptTibetan] = kPairTibetan;
    return table;
}

// Evaluated as a constant expression, so a script constant of 128 or more above would fail to
// compile instead of writing past the table.
constexpr std::array<uint8_t, kTableSize> kScriptTable = makeScriptTable();

} // namespace

const ShaperPair& shaperPairForScript(uint32_t scriptCode)
{
    // The script field is 8 bits wide but the table has 128 entries: a stray
    // code must not read past it.
    if (scriptCode >= kTableSize)
        return kPairs[kPairDefault];
    return kPairs[kScriptTable[scriptCode]];
}

} // namespace fontengine
