/*
 * Turns a whole sequence of code points into one composed character. composeSequence walks a
 * packed trie first, one node per code point, and tries the Hangul arithmetic when the trie gives
 * no answer. Both paths must use up the full count, so a match on a prefix is a failure, and both
 * report failure as -1.
 */
#include "player/text/fontengine/font/unicode/Composition.h"

#include "player/text/fontengine/font/unicode/UnicodeTables.h"

namespace fontengine {

using namespace unicode_tables;

namespace {

constexpr uint32_t kNoComposition = 0xFFFF;
constexpr uint32_t kHasChildren = 0x8000;
// Trie nodes hold 15-bit code points.
constexpr uint32_t kTrieLimit = 0x8000;

constexpr uint32_t kSyllableBase = 0xAC00;
constexpr uint32_t kSyllableCount = 11172;
constexpr uint32_t kLeadBase = 0x1100;
constexpr uint32_t kLeadCount = 19;
constexpr uint32_t kVowelBase = 0x1161;
constexpr uint32_t kVowelCount = 21;
constexpr uint32_t kTrailBase = 0x11A7;
constexpr uint32_t kTrailCount = 28;

// A list is a header word with the child count in its high half, followed by that many nodes, each
// with its code point in the high half.
int32_t findNode(uint32_t listHeader, uint32_t codePoint)
{
    uint32_t count = kCompositionTrie[listHeader] >> 16;
    for (uint32_t i = 1; i <= count; ++i) {
        if (kCompositionTrie[listHeader + i] >> 16 == codePoint)
            return static_cast<int32_t>(listHeader + i);
    }
    return -1;
}

int32_t composeByTrie(const uint32_t* codePoints, int32_t count)
{
    uint32_t list = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (codePoints[i] >= kTrieLimit)
            return -1;
        int32_t at = findNode(list, codePoints[i]);
        if (at < 0)
            return -1;
        uint32_t node = kCompositionTrie[at];
        bool last = i == count - 1;
        // A leaf's low 15 bits are the composed character, so code points left over after a leaf
        // mean failure.
        if (!(node & kHasChildren))
            return last ? static_cast<int32_t>(node & 0x7FFF) : -1;
        // With children, the low 15 bits index the child list, whose header's low half holds the
        // character for a sequence ending here.
        list = node & 0x7FFF;
        if (last) {
            uint32_t composed = kCompositionTrie[list] & 0xFFFF;
            return composed == kNoComposition ? -1 : static_cast<int32_t>(composed);
        }
    }
    return -1;
}

bool isLead(uint32_t c) { return c >= kLeadBase && c < kLeadBase + kLeadCount; }
bool isVowel(uint32_t c) { return c >= kVowelBase && c < kVowelBase + kVowelCount; }
bool isTrail(uint32_t c) { return c > kTrailBase && c < kTrailBase + kTrailCount; }
bool isLvSyllable(uint32_t c)
{
    return c >= kSyllableBase && c < kSyllableBase + kSyllableCount && (c - kSyllableBase) % kTrailCount == 0;
}

uint32_t leadVowel(uint32_t lead, uint32_t vowel)
{
    // U+1112 with U+1161 gives 0xAC00 + (18 * 21 + 0) * 28 = U+D558.
    return kSyllableBase + ((lead - kLeadBase) * kVowelCount + (vowel - kVowelBase)) * kTrailCount;
}

int32_t composeHangul(const uint32_t* c, int32_t count)
{
    if (count == 2 && isLead(c[0]) && isVowel(c[1]))
        return static_cast<int32_t>(leadVowel(c[0], c[1]));
    // An LV syllable starts a block of 28, so adding the trail's offset stays inside that block.
    if (count == 2 && isLvSyllable(c[0]) && isTrail(c[1]))
        return static_cast<int32_t>(c[0] + (c[1] - kTrailBase));
    // U+11A7 is no trailing consonant: with it the syllable has none.
    if (count == 3 && isLead(c[0]) && isVowel(c[1]) && (isTrail(c[2]) || c[2] == kTrailBase))
        return static_cast<int32_t>(leadVowel(c[0], c[1]) + (c[2] - kTrailBase));
    return -1;
}

} // namespace

int32_t composeSequence(const uint32_t* codePoints, int32_t count)
{
    if (count <= 0)
        return -1;
    int32_t composed = composeByTrie(codePoints, count);
    return composed >= 0 ? composed : composeHangul(codePoints, count);
}

} // namespace fontengine
