/*
 * Replays the placed result of a short run when an equal one was placed earlier. reuse() hashes
 * the run and looks in the one slot its hash picks; on a hit, apply() copies the kept output into
 * the buffer. On a miss it marks the hash in a bit set and, if the bit was already set, describe()
 * snapshots the run's input in the store. keep() then checks the placed run against that snapshot
 * and appends an entry to the arena. It must follow a reuse() that left noted() true, with no
 * other reuse() between, since there is a single snapshot.
 */
#include "player/text/fontengine/layout/shaping/ShapedRunCache.h"

#include <cstring>
#include <new>

namespace fontengine {

namespace {

// A field added to the element must join the comparisons below.
static_assert(sizeof(LayoutElement) == 96);

// Must stay 128 while slotOf() shifts by 25, because the 7 bits left give exactly the indices 0 to
// 127.
constexpr int32_t kSlots = 128;
constexpr int32_t kMetBits = 2048;
constexpr int32_t kSettings = 4;
constexpr int32_t kTrialRuns = 64;
// The part of a boundary word that says where the text lies. It is masked out of comparisons, so a
// repeat at another offset still matches, and apply() leaves it as it is in the target buffer.
constexpr uint64_t kLocationBits = boundary_bits::kTextOffsetMask;

// Everything of an element but its character, flags and attributes, and
// what placing it writes: advance, right extent and placement.
bool sameSettingOutsidePlacement(const LayoutElement& a, const LayoutElement& b)
{
    return std::memcmp(a.clientArea, b.clientArea, sizeof(a.clientArea)) == 0 && a.fontSize == b.fontSize &&
           a.spaceAfter == b.spaceAfter && a.languageOrContent == b.languageOrContent &&
           a.fontOrGroupBox == b.fontOrGroupBox && a.fallbackRegistry == b.fallbackRegistry &&
           a.spaceBefore == b.spaceBefore;
}

// Everything of an element but its character, flags and attributes.
bool sameSetting(const LayoutElement& a, const LayoutElement& b)
{
    return a.placement == b.placement && a.advance == b.advance && a.rightExtent == b.rightExtent &&
           sameSettingOutsidePlacement(a, b);
}

// A placement that owns nothing can be copied by value.
bool ownsNothing(const ElementPlacement& placement)
{
    return !placement.savedReplacement && !placement.innerBoundaries && placement.replacementLength == 0;
}

// A glyph of the element's own font, from a character that is no
// invisible control: a missing glyph (0) may have come after asking the
// fallback fonts, whose answer is not part of the input, and a control
// may have been merged into the element before the run.
bool keepable(const LayoutElement& element)
{
    if (element.flags & element_flags::kInvisibleControl)
        return false;
    return element.kind() == kElementSynthesizedGlyph || (element.kind() == kElementGlyph && element.code != 0);
}

// Multiplying first spreads the hash into the top bits, which the shift keeps; the low bit of a
// run hash is forced to 1 and would tell nothing.
uint32_t slotOf(uint32_t hash) { return (hash * 0x9E3779B1u) >> 25; }

// Rounds up to a multiple of 8, for example 20 to 24, so that the next entry starts aligned for
// its 64-bit boundary words.
int32_t alignedSize(int32_t bytes) { return (bytes + 7) & ~7; }

} // namespace

// Its fields add up to 8 bytes, which keeps the inputs right behind it aligned. The narrow fields
// suffice: count and placements are at most kMaxElements (12), and setting is below kSettings.
struct ShapedRunCache::EntryHeader {
    uint32_t hash;
    uint16_t count;
    uint8_t setting;
    uint8_t placements;
};

struct ShapedRunCache::ElementOutput {
    uint64_t boundary;
    uint32_t code;
    uint32_t flags;
    uint32_t attributes;
    int32_t advance;
    int32_t rightExtent;
    // The index of its private placement in the entry, -1 for the shared one.
    int32_t placement;
};

// The slots hold an entry's offset in the arena plus 1, 0 when empty; an
// entry is its header, its inputs, its outputs and its placements.
struct ShapedRunCache::Store {
    // The snapshot lies outside the arena, so clear() leaves it intact and keep() can still read
    // it after emptying the cache.
    RunInput noted;
    int32_t slots[kSlots];
    uint64_t met[kMetBits / 64];
    LayoutElement settings[kSettings];
    int32_t settingCount;
    int32_t used;
    // The allocation goes on for the budget's bytes past the struct, so the declared size of 1
    // only marks where the entries begin.
    alignas(8) unsigned char arena[1];
};

int32_t ShapedRunCache::entryBytes(int32_t count, int32_t placements)
{
    return alignedSize(int32_t(sizeof(EntryHeader)) + count * int32_t(sizeof(ElementInput) + sizeof(ElementOutput)) +
                       placements * int32_t(sizeof(ElementPlacement)));
}

ShapedRunCache::ShapedRunCache(FontEngineClientCallbacks* client, int32_t budgetBytes)
    : m_client(client), m_budget(budgetBytes)
{
}

ShapedRunCache::~ShapedRunCache()
{
    if (m_store)
        m_client->free(m_client, m_store);
}

bool ShapedRunCache::worthTrying(const LayoutBuffer* buffer, int32_t start, int32_t end)
{
    // With a full sample of 128 characters, 31 distinct ones pass (124 < 128) and 32 do not. An
    // empty range gives 0 < 0 and is not worth trying. Codes that are equal modulo 1024 share a
    // bit, so the count may come out too low but not too high.
    constexpr int32_t kSample = 128;
    uint64_t met[1024 / 64] = {};
    int32_t distinct = 0;
    const int32_t sampleEnd = end - start > kSample ? start + kSample : end;
    for (int32_t i = start; i < sampleEnd; ++i) {
        const uint32_t bit = buffer->element(i).code % 1024;
        const uint64_t mask = uint64_t(1) << (bit % 64);
        distinct += (met[bit / 64] & mask) == 0;
        met[bit / 64] |= mask;
    }
    return distinct * 4 < sampleEnd - start;
}

// Returns 0 for a run the cache does not handle: an empty one, one above kMaxElements, or any run
// once the budget is 0. Setting the low bit keeps a real hash from being 0. Only count and codes
// are hashed; entryFor() compares the rest.
uint32_t ShapedRunCache::runHash(const LayoutBuffer* buffer, int32_t first, int32_t end) const
{
    const int32_t count = end - first;
    if (m_budget == 0 || count > kMaxElements || count <= 0)
        return 0;
    uint32_t hash = uint32_t(count);
    for (int32_t k = first; k < end; ++k)
        hash = (hash ^ buffer->element(k).code) * 0x01000193u;
    return hash | 1;
}

// Two hashes can share a bit, so a true result may be wrong. That costs a needless snapshot, not a
// wrong output, because entryFor() compares the full input. The bits outlive clear().
bool ShapedRunCache::metBefore(uint32_t hash)
{
    if (!openStore())
        return false;
    const uint32_t bit = (hash >> 7) % kMetBits;
    uint64_t& word = m_store->met[bit / 64];
    const uint64_t mask = uint64_t(1) << (bit % 64);
    const bool met = (word & mask) != 0;
    word |= mask;
    return met;
}

// Needs the open store that metBefore() ensures, and a count within kMaxElements, which a nonzero
// hash ensures. A false return may leave the snapshot half written, which is harmless as m_noted
// then stays false.
bool ShapedRunCache::describe(const LayoutBuffer* buffer, int32_t first, int32_t end, uint32_t hash)
{
    const int32_t count = end - first;
    const LayoutElement& setting = buffer->element(first);
    if (setting.placement != LayoutBuffer::sharedDefaultPlacement())
        return false;
    RunInput& input = m_store->noted;
    for (int32_t k = 0; k < count; ++k) {
        const LayoutElement& element = buffer->element(first + k);
        if (k > 0 && !sameSetting(element, setting))
            return false;
        // The full boundary word is stored here, location included, so that keep() can tell
        // whether placing moved the element in the text.
        input.elements[k] = ElementInput{buffer->boundary(first + k), element.code, element.flags, element.attributes};
    }
    input.count = count;
    input.hash = hash;
    input.setting = setting;
    // The index holds until keep(), the only place that adds settings or empties an open store.
    input.settingIndex = findSetting(setting);
    input.lastReplaced = buffer->lastReplacedIndex();
    input.boundaryAfter = buffer->boundary(end);
    return true;
}

int32_t ShapedRunCache::findSetting(const LayoutElement& setting) const
{
    for (int32_t k = 0; m_store && k < m_store->settingCount; ++k) {
        if (sameSetting(m_store->settings[k], setting))
            return k;
    }
    return -1;
}

// The kept entry whose input equals the run's, or null.
const ShapedRunCache::EntryHeader* ShapedRunCache::entryFor(const LayoutBuffer* buffer, int32_t first, int32_t end,
                                                           uint32_t hash) const
{
    if (!m_store || hash == 0)
        return nullptr;
    const int32_t slot = m_store->slots[slotOf(hash)];
    if (slot == 0)
        return nullptr;
    const auto* entry = reinterpret_cast<const EntryHeader*>(m_store->arena + slot - 1);
    const int32_t count = end - first;
    // Runs with different hashes can share a slot, and different runs can share a hash, so the
    // hash and count are just a quick rejection before the comparison of each element.
    if (entry->hash != hash || entry->count != count)
        return nullptr;
    const LayoutElement& setting = m_store->settings[entry->setting];
    const auto* inputs = reinterpret_cast<const ElementInput*>(entry + 1);
    for (int32_t k = 0; k < count; ++k) {
        const LayoutElement& element = buffer->element(first + k);
        const ElementInput& kept = inputs[k];
        if (kept.code != element.code || kept.flags != element.flags || kept.attributes != element.attributes ||
            kept.boundary != (buffer->boundary(first + k) & ~kLocationBits) || !sameSetting(element, setting))
            return nullptr;
    }
    return entry;
}

bool ShapedRunCache::reuse(LayoutBuffer* buffer, int32_t first, int32_t end)
{
    m_noted = false;
    const uint32_t hash = runHash(buffer, first, end);
    if (hash == 0)
        return false;
    if (const EntryHeader* entry = entryFor(buffer, first, end, hash)) {
        apply(*entry, buffer, first);
        ++m_reused;
        return true;
    }
    // m_asked counts misses only, so the test runs once, at the 64th miss, against 64 + m_reused
    // runs in all. With 31 reused, 93 < 95 gives up; with 32, 96 < 96 fails and the cache stays
    // on. A zero budget makes runHash() return 0 from then on.
    if (++m_asked == kTrialRuns && m_reused * 3 < kTrialRuns + m_reused) {
        m_budget = 0;
        return false;
    }
    // The order matters: metBefore() opens the store that describe() writes to.
    m_noted = metBefore(hash) && describe(buffer, first, end, hash);
    return false;
}

void ShapedRunCache::apply(const EntryHeader& entry, LayoutBuffer* buffer, int32_t first) const
{
    const auto* outputs =
        reinterpret_cast<const ElementOutput*>(reinterpret_cast<const ElementInput*>(&entry + 1) + entry.count);
    const auto* placements = reinterpret_cast<const ElementPlacement*>(outputs + entry.count);
    for (int32_t k = 0; k < entry.count; ++k) {
        const ElementOutput& kept = outputs[k];
        LayoutElement& element = buffer->element(first + k);
        element.code = kept.code;
        element.flags = kept.flags;
        element.attributes = kept.attributes;
        element.advance = kept.advance;
        element.rightExtent = kept.rightExtent;
        uint64_t& boundary = buffer->boundary(first + k);
        // The kept word had its location bits cleared by keep(), so the two halves combine without
        // overlap.
        boundary = (boundary & kLocationBits) | kept.boundary;
        if (kept.placement < 0)
            continue;
        ElementPlacement* own = buffer->makePlacementPrivate(first + k);
        if (!own)
            return;
        *own = placements[kept.placement];
    }
}

void ShapedRunCache::keep(LayoutBuffer* buffer, int32_t first, int32_t end)
{
    m_noted = false;
    const RunInput& input = m_store->noted;
    const int32_t count = input.count;
    // The run is dropped if placing it failed, changed its length or reached beyond it, since an
    // entry could not reproduce such effects.
    if (buffer->error() || end - first != count || buffer->boundary(end) != input.boundaryAfter ||
        buffer->lastReplacedIndex() != input.lastReplaced)
        return;
    int32_t placements = 0;
    for (int32_t k = first; k < end; ++k) {
        const LayoutElement& element = buffer->element(k);
        if (!keepable(element) || !sameSettingOutsidePlacement(element, input.setting) ||
            ((buffer->boundary(k) ^ input.elements[k - first].boundary) & kLocationBits) != 0)
            return;
        if (!buffer->hasPrivatePlacement(k))
            continue;
        if (!ownsNothing(buffer->placement(k)))
            return;
        ++placements;
    }
    const int32_t bytes = entryBytes(count, placements);
    // An entry larger than the whole budget is refused here, so after the clear() below the entry
    // is sure to fit.
    if (bytes > m_budget || !openStore())
        return;
    int32_t setting = input.settingIndex;
    // Emptying drops the settings too, so an index found earlier is void and the setting has to be
    // added again.
    if (m_store->used + bytes > m_budget || (setting < 0 && m_store->settingCount == kSettings)) {
        clear();
        setting = -1;
    }
    if (setting < 0) {
        setting = m_store->settingCount++;
        // The setting comes from the snapshot, not from the placed element, because later runs are
        // compared before they are placed, with their advance and extent still unset by placing.
        m_store->settings[setting] = input.setting;
    }
    const int32_t offset = m_store->used;
    auto* entry = reinterpret_cast<EntryHeader*>(m_store->arena + offset);
    *entry = EntryHeader{input.hash, uint16_t(count), uint8_t(setting), uint8_t(placements)};
    auto* inputs = reinterpret_cast<ElementInput*>(entry + 1);
    auto* outputs = reinterpret_cast<ElementOutput*>(inputs + count);
    auto* kept = reinterpret_cast<ElementPlacement*>(outputs + count);
    int32_t placement = 0;
    for (int32_t k = 0; k < count; ++k) {
        inputs[k] = input.elements[k];
        inputs[k].boundary &= ~kLocationBits;
        const LayoutElement& element = buffer->element(first + k);
        const bool own = buffer->hasPrivatePlacement(first + k);
        outputs[k] = ElementOutput{buffer->boundary(first + k) & ~kLocationBits,
                                   element.code,
                                   element.flags,
                                   element.attributes,
                                   element.advance,
                                   element.rightExtent,
                                   own ? placement : -1};
        if (own)
            kept[placement++] = buffer->placement(first + k);
    }
    m_store->used = offset + bytes;
    // The 1 added tells the entry at offset 0 from an empty slot. An older entry in the same slot
    // becomes unreachable, and its bytes stay taken until clear().
    m_store->slots[slotOf(input.hash)] = offset + 1;
}

bool ShapedRunCache::openStore()
{
    if (m_store)
        return true;
    void* memory = m_client->allocate(m_client, uint64_t(sizeof(Store)) + uint64_t(m_budget));
    if (!memory)
        return false;
    m_store = new (memory) Store;
    // Placement new without an initializer leaves the bit set and the slots indeterminate, so both
    // are zeroed before use.
    std::memset(m_store->met, 0, sizeof(m_store->met));
    clear();
    return true;
}

void ShapedRunCache::clear()
{
    std::memset(m_store->slots, 0, sizeof(m_store->slots));
    m_store->settingCount = 0;
    m_store->used = 0;
}

} // namespace fontengine
