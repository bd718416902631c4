/*
 * Stores fallback font descriptors and walks them in order of preference for one character. One
 * array holds the script buckets first and the class buckets after them; a bucket is a list of
 * entries, one per locale, and an entry lists its descriptors in registration order. An iterator
 * keeps one candidate loaded ahead, so it can tell whether more remain without resolving a font.
 * Registration must come before iteration for a descriptor to be found reliably, and the registry
 * must outlive its iterators.
 */
#include "player/text/fontengine/font/fallback/FallbackFontRegistry.h"

#include <algorithm>
#include <iterator>

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/unicode/LanguageRecords.h"

namespace fontengine {

namespace {

// These codes share module and kind; the first argument tells the failed allocations apart.
constexpr int32_t kRegistryAllocation = makeErrorCode(0x010D, ErrorModule::kFallbackRegistry, ErrorKind::kAllocation);
constexpr int32_t kEntryAllocation = makeErrorCode(0x0148, ErrorModule::kFallbackRegistry, ErrorKind::kAllocation);
constexpr int32_t kValueAllocation = makeErrorCode(0x0128, ErrorModule::kFallbackRegistry, ErrorKind::kAllocation);
constexpr int32_t kIteratorAllocation = makeErrorCode(0x01F0, ErrorModule::kFallbackRegistry, ErrorKind::kAllocation);

// A range has no stored end: it runs up to the next start, so the table must stay sorted by start
// for the binary search. Classes may repeat, as 6 does at 0x0600 and again at 0x0750.
struct ClassRange {
    uint32_t start;
    int32_t characterClass;
};

// A code point takes the class of the range with the greatest start not above it.
constexpr ClassRange kClassRanges[] = {
    {0x0000, 0}, {0x0370, 1}, {0x0400, 2}, {0x0530, 3}, {0x0590, 5}, {0x0600, 6},
    {0x0700, 7}, {0x0750, 6}, {0x0780, 8}, {0x07C0, 9}, {0x0900, 10}, {0x0980, 11},
    {0x0A00, 12}, {0x0A80, 13}, {0x0B00, 14}, {0x0B80, 15}, {0x0C00, 16}, {0x0C80, 17},
    {0x0D00, 18}, {0x0D80, 19}, {0x0E00, 20}, {0x0E80, 21}, {0x0F00, 22}, {0x1000, 23},
    {0x10A0, 4}, {0x1100, 24}, {0x1200, 25}, {0x13A0, 26}, {0x1400, 27}, {0x1680, 28},
    {0x16A0, 29}, {0x1700, 30}, {0x1720, 31}, {0x1740, 32}, {0x1760, 33}, {0x1780, 34},
    {0x1800, 35}, {0x1900, 36}, {0x1950, 37}, {0x1980, 38}, {0x19E0, 34}, {0x1A00, 39},
    {0x1B00, 40}, {0x1B80, 41}, {0x1C00, 42}, {0x1C50, 43}, {0x1D00, 0}, {0x1F00, 1},
    {0x2000, 44}, {0x2070, 45}, {0x20D0, 46}, {0x2100, 45}, {0x2190, 46}, {0x2200, 47},
    {0x2300, 46}, {0x2440, 48}, {0x2460, 60}, {0x2500, 46}, {0x27C0, 47}, {0x27F0, 46},
    {0x2800, 49}, {0x2900, 46}, {0x2980, 47}, {0x2B00, 46}, {0x2C00, 50}, {0x2C60, 0},
    {0x2C80, 1}, {0x2D00, 4}, {0x2D30, 51}, {0x2D80, 25}, {0x2DE0, 2}, {0x2E00, 44},
    {0x2E80, 52}, {0x2F00, 53}, {0x2FF0, 54}, {0x3000, 55}, {0x3040, 56}, {0x3100, 57},
    {0x3130, 24}, {0x3190, 58}, {0x31A0, 57}, {0x31C0, 59}, {0x31F0, 56}, {0x3200, 24},
    {0x3220, 60}, {0x3260, 24}, {0x3280, 60}, {0x3400, 61}, {0x4DC0, 62}, {0x4E00, 61},
    {0xA000, 63}, {0xA500, 64}, {0xA640, 2}, {0xA700, 65}, {0xA720, 0}, {0xA800, 66},
    {0xA840, 67}, {0xA880, 68}, {0xA900, 69}, {0xA930, 70}, {0xAA00, 71}, {0xAC00, 24},
    {0xF900, 61}, {0xFB00, 0}, {0xFB10, 3}, {0xFB1D, 5}, {0xFB50, 6}, {0xFE10, 72},
    {0xFE20, 0}, {0xFE30, 55}, {0xFE70, 6}, {0xFF00, 55}, {0xFFA0, 24}, {0xFFE0, 55},
    {0xFFF0, 73}, {0x10000, 74}, {0x10100, 75}, {0x10190, 45}, {0x101D0, 76}, {0x10280, 77},
    {0x102A0, 78}, {0x10300, 79}, {0x10330, 80}, {0x10380, 81}, {0x103A0, 82}, {0x10400, 83},
    {0x10450, 84}, {0x10480, 85}, {0x10800, 86}, {0x10900, 87}, {0x10920, 88}, {0x10A00, 89},
    {0x12000, 90}, {0x1D000, 91}, {0x1D300, 92}, {0x1D360, 93}, {0x1D400, 47}, {0x1F000, 94},
    {0x1F030, 95}, {0x20000, 96}, {0x110000, 0},
};

} // namespace

int32_t fallbackCharacterClass(uint32_t codePoint)
{
    // The search finds the first range starting above the code point, and the one before it is the
    // answer. For 0x0416 it stops at 0x0530 and steps back to 0x0400, giving class 2. Code points
    // from 0x110000 up fall in the last range and get class 0.
    const ClassRange* after = std::upper_bound(std::begin(kClassRanges), std::end(kClassRanges), codePoint,
                                               [](uint32_t c, const ClassRange& range) { return c < range.start; });
    return after == std::begin(kClassRanges) ? 0 : (after - 1)->characterClass;
}

// Locales match by record address, not by content, so registration and lookup must use the same
// record object. The bucket indexes the array directly and has to lie within 0 to 222.
FallbackFontRegistry::Entry* FallbackFontRegistry::findEntry(int32_t bucket, const LanguageRecord* locale) const
{
    for (Entry* entry = m_buckets[bucket]; entry; entry = entry->next) {
        if (entry->locale == locale)
            return entry;
    }
    return nullptr;
}

const FallbackFontRegistry::Entry* FallbackFontRegistry::entryFor(int32_t bucket, const LanguageRecord* locale) const
{
    return findEntry(bucket, locale);
}

void FallbackFontRegistry::registerInBucket(int32_t bucket, const LanguageRecord* locale,
                                            const FontStyleRequest* descriptor)
{
    Entry* entry = findEntry(bucket, locale);
    if (!entry) {
        entry = static_cast<Entry*>(m_client->allocate(m_client, sizeof(Entry)));
        if (!entry) {
            // There is no error parameter here, so failures latch in the registry itself and are
            // read through error().
            latchError(&m_error, kEntryAllocation);
            return;
        }
        *entry = Entry{locale, nullptr, m_buckets[bucket]};
        // New entries go to the front; their order is irrelevant because a bucket holds at most
        // one entry per locale. If the value allocation below fails, the entry stays with an empty
        // list, which searchBucket skips.
        m_buckets[bucket] = entry;
    }
    auto* value = static_cast<Value*>(m_client->allocate(m_client, sizeof(Value)));
    if (!value) {
        latchError(&m_error, kValueAllocation);
        return;
    }
    *value = Value{descriptor, nullptr};
    // Walking the links rather than the nodes lets an empty list and a tail append share one path.
    // Appending keeps registration order as preference order. A descriptor registered twice is
    // listed twice, and destroy passes it to release twice.
    Value** link = &entry->values;
    while (*link)
        link = &(*link)->next;
    *link = value;
}

void FallbackFontRegistry::destroy(void (*release)(FontEngineClientCallbacks*, const FontStyleRequest*))
{
    // The reference makes each unlink update the bucket slot itself. Without a release function
    // the descriptors are left untouched.
    for (Entry*& head : m_buckets) {
        while (Entry* entry = head) {
            head = entry->next;
            while (Value* value = entry->values) {
                entry->values = value->next;
                if (release)
                    release(m_client, value->descriptor);
                m_client->free(m_client, value);
            }
            m_client->free(m_client, entry);
        }
    }
    destroyInClientMemory(m_client, this);
}

bool FallbackFontIterator::searchBucket(int32_t bucket)
{
    while (m_locale) {
        const FallbackFontRegistry::Entry* entry = m_registry->entryFor(bucket, m_locale);
        // The locale moves to its parent before the entry is tested, so the next search resumes
        // one level up instead of finding the same list again. A null parent ends the walk.
        m_locale = parentLanguageRecord(m_locale);
        if (entry && entry->values) {
            m_pending = entry->values;
            return true;
        }
    }
    return false;
}

// Loads the next non-empty list unless a candidate is already pending. If m_pending is still null
// afterwards, the walk is over.
void FallbackFontIterator::advance()
{
    if (m_pending)
        return;
    if (m_script < FallbackFontRegistry::kScriptBuckets) {
        if (searchBucket(m_script))
            return;
        // Moving m_script past the script range marks that phase as finished, so later calls go
        // straight to the class bucket. The locale restarts because the script search has used up
        // the whole parent chain.
        m_script = FallbackFontRegistry::kScriptBuckets;
        m_locale = m_startLocale;
    }
    // Class buckets follow the 126 script buckets, so class 2 is bucket 128.
    searchBucket(FallbackFontRegistry::kScriptBuckets + m_class);
}

FontObject* FallbackFontIterator::next()
{
    if (!m_pending)
        return nullptr;
    const FontStyleRequest* descriptor = m_pending->descriptor;
    m_pending = m_pending->next;
    // Advancing before the resolve keeps hasNext correct when this call returns. A null font
    // therefore does not mean the end: a caller should go on while hasNext is true.
    advance();
    FallbackFontResolver* resolver = m_registry->resolver();
    return resolver ? resolver->resolve(resolver, m_client, m_error, descriptor, m_extra) : nullptr;
}

FallbackFontRegistry* createFallbackFontRegistry(FontEngineClientCallbacks* client, int32_t* error,
                                                 FallbackFontResolver* resolver)
{
    FallbackFontRegistry* registry = constructInClientMemory<FallbackFontRegistry>(client, client, resolver);
    if (!registry)
        latchError(error, kRegistryAllocation);
    return registry;
}

void registerScriptFallback(FallbackFontRegistry* registry, int32_t script, const LanguageRecord* locale,
                            const FontStyleRequest* descriptor)
{
    // An out-of-range script is dropped without latching an error.
    if (registry && script >= 0 && script < FallbackFontRegistry::kScriptBuckets)
        registry->registerInBucket(script, locale, descriptor);
}

void registerClassFallback(FallbackFontRegistry* registry, int32_t characterClass, const LanguageRecord* locale,
                           const FontStyleRequest* descriptor)
{
    // The range check applies to the class before the offset is added; class 96 lands in bucket
    // 222, the last one.
    if (registry && characterClass >= 0 && characterClass < FallbackFontRegistry::kClassCount)
        registry->registerInBucket(FallbackFontRegistry::kScriptBuckets + characterClass, locale, descriptor);
}

void destroyFallbackFontRegistry(FallbackFontRegistry* registry,
                                 void (*release)(FontEngineClientCallbacks*, const FontStyleRequest*))
{
    if (registry)
        registry->destroy(release);
}

FallbackFontIterator* createFallbackFontIterator(FallbackFontRegistry* registry, int32_t script, uint32_t codePoint,
                                                 const LanguageRecord* locale, const FontStyleRequest* extra,
                                                 int32_t* error)
{
    // The registry must not be null here. The iterator keeps the registry, locale, extra and error
    // pointers as given, so what they point to must outlive it.
    FontEngineClientCallbacks* client = registry->client();
    FallbackFontIterator* iterator = constructInClientMemory<FallbackFontIterator>(
        client, registry, script, fallbackCharacterClass(codePoint), locale, extra, error);
    if (!iterator) {
        latchError(error, kIteratorAllocation);
        return nullptr;
    }
    // The constructor only stores its arguments, so this call loads the first candidate; without
    // it hasNext would report false from the start.
    iterator->advance();
    return iterator;
}

bool hasNextFallbackFont(const FallbackFontIterator* iterator) { return iterator && iterator->hasNext(); }

FontObject* nextFallbackFont(FallbackFontIterator* iterator) { return iterator ? iterator->next() : nullptr; }

void destroyFallbackFontIterator(FallbackFontIterator* iterator)
{
    if (iterator)
        destroyInClientMemory(iterator->client(), iterator);
}

} // namespace fontengine
