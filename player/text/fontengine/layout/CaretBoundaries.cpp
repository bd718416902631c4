/*
 * Finds the caret stop before or after a text offset, and sums up which feature settings occur in
 * a range of elements. The caret searches share an array of boundary words that is built on first
 * use and then kept in the buffer; it is collected by one recursive walk, run once to count and
 * once to fill. A binary search places the offset in that array, and a short scan from there finds
 * a cluster or word start. The feature summary is independent of the array and reads the elements
 * directly.
 */
#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/layout/LayoutBufferEditing.h"

namespace fontengine {

namespace {

constexpr int32_t kCaretArrayFailed = makeErrorCode(0x0459, ErrorModule::kLayoutBuffer, ErrorKind::kAllocation);

// A null destination makes the walk count without writing, so both passes share the same index
// arithmetic.
void store(uint32_t* destination, int32_t k, uint32_t word)
{
    if (destination)
        destination[k] = word;
}

bool buildCaretArray(LayoutBuffer* buffer)
{
    // A count other than zero marks the array as built. A buffer without any caret boundary
    // therefore never counts as built and is walked again on the next call.
    if (buffer->caretCount() != 0)
        return true;
    if (buffer->error() != 0)
        return false;
    int32_t count = collectCaretBoundaries(buffer, buffer->count(), nullptr, 0);
    if (count == 0)
        return false;
    FontEngineClientCallbacks* client = buffer->client();
    // Widened to 64 bits before the multiplication, so a large count cannot overflow the byte
    // size.
    auto* carets = static_cast<uint32_t*>(client->allocate(client, sizeof(uint32_t) * uint64_t(count)));
    if (!carets) {
        buffer->recordError(kCaretArrayFailed);
        return false;
    }
    collectCaretBoundaries(buffer, buffer->count(), carets, 0);
    buffer->setCaretArray(carets, count);
    return true;
}

int32_t offsetOf(uint32_t word) { return static_cast<int32_t>(word & boundary_bits::kTextOffsetMask); }

// The entry m with offset(m) <= offset < offset(m + 1) (or, for the
// previous search, offset(m) < offset <= offset(m + 1)); -1 when none.
int32_t findInterval(const uint32_t* carets, int32_t count, int32_t offset, bool previous)
{
    // True for a leading part of the array and false after it, which the bisection relies on; the
    // offsets must not decrease.
    auto before = [&](int32_t m) { return previous ? offsetOf(carets[m]) < offset : offsetOf(carets[m]) <= offset; };
    // Also rejects an offset outside the array. A next search at the last offset fails here, while
    // a previous search at that offset still succeeds.
    if (count < 2 || !before(0) || before(count - 1))
        return -1;
    int32_t lo = 0, hi = count - 1;
    // Throughout, before(lo) is true and before(hi) is false. With offsets 0, 3, 5 and offset 3,
    // the next search ends at entry 1 and the previous search at entry 0, so the stops found are 5
    // and 0.
    while (hi - lo > 1) {
        int32_t mid = (lo + hi) / 2;
        if (before(mid))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// Every collected word has the cluster bit, so a cluster search stops at the first entry it looks
// at; a word search may pass over several.
uint32_t stopBit(bool word)
{
    return static_cast<uint32_t>(word ? boundary_bits::kWordStart : boundary_bits::kClusterStart);
}

} // namespace

// Writes from index k on and returns the index after the last word kept. There is one more
// boundary than elements, hence the loop up to and including n.
int32_t collectCaretBoundaries(const LayoutBuffer* buffer, int32_t n, uint32_t* destination, int32_t k)
{
    for (int32_t i = 0; i <= n; ++i) {
        auto word = static_cast<uint32_t>(buffer->boundary(i));
        bool stored = (word & boundary_bits::kClusterStart) != 0;
        if (stored)
            store(destination, k++, word);
        if (i == n)
            break;
        const LayoutElement& element = buffer->element(i);
        if (element.kind() == kElementGroup && buffer->subBuffer(i)) {
            // The group's first and last words stand for the outer words around it.
            const LayoutBuffer* group = buffer->subBuffer(i);
            // Starting at k - 1 lets the group's first word replace the outer word just stored, so
            // the shared position counts once. An element, a group of two and another element,
            // with a cluster start at every boundary, give 5 words, not 7.
            k = collectCaretBoundaries(group, group->count(), destination, stored ? k - 1 : k);
            // Steps back over the group's last word, so that the next word stored takes its slot.
            if (group->boundary(group->count()) & boundary_bits::kClusterStart)
                --k;
            continue;
        }
        const int32_t* inner = element.isText() ? buffer->placement(i).innerBoundaries : nullptr;
        // The first integer is the count; the boundary words are at indices 2, 4, 6 and so on.
        for (int32_t j = 0; inner && j < inner[0]; ++j) {
            auto innerWord = static_cast<uint32_t>(inner[2 + 2 * j]);
            if (innerWord & boundary_bits::kClusterStart)
                store(destination, k++, innerWord);
        }
    }
    return k;
}

int32_t nextCaretBoundary(LayoutBuffer* buffer, int32_t offset, bool word)
{
    if (!buildCaretArray(buffer))
        return -1;
    const uint32_t* carets = buffer->caretArray();
    int32_t m = findInterval(carets, buffer->caretCount(), offset, false);
    if (m < 0)
        return -1;
    // Entry m is the last one at or before the offset, so the scan starts behind it and the result
    // is strictly greater than the offset.
    for (int32_t k = m + 1; k < buffer->caretCount(); ++k) {
        if (carets[k] & stopBit(word))
            return offsetOf(carets[k]);
    }
    return -1;
}

int32_t previousCaretBoundary(LayoutBuffer* buffer, int32_t offset, bool word)
{
    if (!buildCaretArray(buffer))
        return -1;
    const uint32_t* carets = buffer->caretArray();
    int32_t m = findInterval(carets, buffer->caretCount(), offset, true);
    // When the search found nothing, m is -1 and the loop does not run.
    for (int32_t k = m; k >= 0; --k) {
        if (carets[k] & stopBit(word))
            return offsetOf(carets[k]);
    }
    return -1;
}

// Each setting owns a group of neighbouring bits in the summary, one bit per value, so the result
// tells which values occur in the range and not how often. A digit case of 2, for instance, sets
// bit 7 + 2 = 9 of the first word.
void collectFeatureSettings(const LayoutBuffer* buffer, int32_t start, int32_t end, FeatureSettingSummary* summary,
                            bool* rotatedOnce)
{
    namespace a = element_attributes;
    constexpr uint32_t kSettingAttributes =
        a::kCaseMask | a::kFeatureFlag5 | a::kDigitCaseMask | a::kDigitWidthMask | a::kFeatureFlag10;
    constexpr uint64_t kSettingWordBits = boundary_bits::kLigatureMask | boundary_bits::kKerningMask;
    uint32_t word0 = 0, word1 = 0;
    // Neighbours mostly share their settings, and a setting already summed
    // adds nothing: each is worked out only where it changes.
    uint32_t lastAttributes = ~kSettingAttributes;
    const ElementPlacement* lastPlacement = nullptr;
    // Has bits outside the mask, so no masked word equals it and the first boundary examined is
    // always evaluated.
    uint64_t lastWord = ~kSettingWordBits;
    uint32_t rotations = 0;
    for (int32_t i = start; i < end; ++i) {
        const LayoutElement& element = buffer->element(i);
        rotations |= 1u << ((element.flags & element_flags::kRotationMask) >> element_flags::kRotationShift);
        const uint32_t attributes = element.attributes & kSettingAttributes;
        if (attributes != lastAttributes) {
            lastAttributes = attributes;
            word0 |= 1u << ((attributes & a::kCaseMask) >> a::kCaseShift);
            word0 |= 1u << (5 + ((attributes & a::kFeatureFlag5) ? 1 : 0));
            word0 |= 1u << (7 + ((attributes & a::kDigitCaseMask) >> a::kDigitCaseShift));
            word0 |= 1u << (10 + ((attributes & a::kDigitWidthMask) >> a::kDigitWidthShift));
            word0 |= 1u << (13 + ((attributes & a::kFeatureFlag10) ? 1 : 0));
        }
        if (element.placement != lastPlacement) {
            lastPlacement = element.placement;
            // For example, 0x25 sets bits 5, 11, 14, 19, 21 and 23: value 5 in the low four bits,
            // 1 in the three-bit field, and 0 in the single flags.
            uint32_t features = lastPlacement->featureBits;
            word1 |= 1u << (features & 0xF);
            word1 |= 1u << (11 + ((features >> 4) & 1));
            word1 |= 1u << (13 + ((features >> 5) & 7));
            word1 |= 1u << (19 + ((features >> 8) & 1));
            word1 |= 1u << (21 + ((features >> 9) & 1));
            word1 |= 1u << (23 + ((features >> 10) & 1));
        }
        const uint64_t boundary = buffer->boundary(i) & kSettingWordBits;
        // Boundary i joins elements i - 1 and i, so the one at start lies outside the range. A
        // single element adds no kerning or ligature bits.
        if (i > start && boundary != lastWord) {
            lastWord = boundary;
            uint32_t ligatures = uint32_t(boundary >> boundary_bits::kLigatureShift) & 0xF;
            word0 |= 1u << (15 + (boundary >> boundary_bits::kKerningShift));
            // Each ligature flag has an off bit and an on bit. Flags 0101 set bits 20, 21, 24 and
            // 25.
            for (int bit = 0; bit < 4; ++bit)
                word0 |= 1u << (19 + 2 * bit + ((ligatures >> bit) & 1));
        }
    }
    summary->words[0] = word0;
    summary->words[1] = word1;
    // Bit 1 stands for rotation value 1, so the other rotation values do not count.
    if (rotatedOnce)
        *rotatedOnce = (rotations & 2) != 0;
}

} // namespace fontengine
