/*
 * Stores entries in a hash table of bucket vectors, where a key's hash picks the bucket and
 * Amf3Value::equals decides the match. Both set and readEntries build a complete entry first and
 * pass it to insert, which drops an equal key and grows the table when needed. Equal keys must
 * therefore have equal hashes, or a lookup would search the wrong bucket.
 */
#include "player/core/telemetry/Amf3Dictionary.h"

#include <algorithm>

#include "player/core/telemetry/TelemetryAmf3Reader.h"
#include "player/core/telemetry/TelemetryAmf3Writer.h"

namespace coreplayer {

namespace {
constexpr size_t kFirstBuckets = 128;
}

// The announced count does not size the table; it only bounds the loop in readEntries.
Amf3Dictionary::Amf3Dictionary(uint32_t announced, bool weakKeys)
    : m_buckets(kFirstBuckets), m_announced(announced), m_weakKeys(weakKeys)
{
}

Amf3Dictionary::~Amf3Dictionary() = default;

std::vector<std::unique_ptr<Amf3Dictionary::Entry>>& Amf3Dictionary::bucketOf(const Amf3Value& key)
{
    return m_buckets[key.hash() % m_buckets.size()];
}

const std::vector<std::unique_ptr<Amf3Dictionary::Entry>>& Amf3Dictionary::bucketOf(const Amf3Value& key) const
{
    return m_buckets[key.hash() % m_buckets.size()];
}

void Amf3Dictionary::grow()
{
    std::vector<std::vector<std::unique_ptr<Entry>>> old = std::move(m_buckets);
    // The larger table must be in place before entries are moved, since bucketOf takes its modulus
    // from m_buckets. Entries stay at their heap addresses, so a pointer from get survives growth.
    m_buckets = std::vector<std::vector<std::unique_ptr<Entry>>>(old.size() * 2);
    for (auto& bucket : old) {
        for (auto& entry : bucket)
            bucketOf(entry->key).push_back(std::move(entry));
    }
}

void Amf3Dictionary::insert(std::unique_ptr<Entry> entry)
{
    remove(entry->key);
    // Keeps at most one entry per bucket on average: the 129th entry turns 128 buckets into 256.
    if (m_count + 1 > m_buckets.size())
        grow();
    bucketOf(entry->key).push_back(std::move(entry));
    ++m_count;
}

void Amf3Dictionary::set(const Amf3Value& key, const Amf3Value& value)
{
    auto entry = std::make_unique<Entry>();
    // Copying comes before insert removes the equal entry, so a value reference into that very
    // entry is still read intact.
    Amf3Value::copy(entry->key, key);
    Amf3Value::copy(entry->value, value);
    insert(std::move(entry));
}

bool Amf3Dictionary::remove(const Amf3Value& key)
{
    auto& bucket = bucketOf(key);
    const auto found = std::find_if(bucket.begin(), bucket.end(),
                                    [&](const auto& entry) { return Amf3Value::equals(&entry->key, &key); });
    if (found == bucket.end())
        return false;
    bucket.erase(found);
    --m_count;
    return true;
}

bool Amf3Dictionary::has(const Amf3Value& key) const
{
    return get(key) != nullptr;
}

const Amf3Value* Amf3Dictionary::get(const Amf3Value& key) const
{
    for (const auto& entry : bucketOf(key)) {
        if (Amf3Value::equals(&entry->key, &key))
            return &entry->value;
    }
    return nullptr;
}

void Amf3Dictionary::readEntries(TelemetryAmf3Reader& reader)
{
    // Equal keys each use up one announced entry but share one place, the later value winning, so
    // entryCount can end below announcedCount.
    for (uint32_t i = 0; i < m_announced; ++i) {
        reader.peekMarker();
        if (reader.state() != TelemetryAmf3Reader::kGood)
            return;
        auto entry = std::make_unique<Entry>();
        if (!reader.readValue(entry->key))
            return;
        // A key the stream ends after has no value (and the read has
        // failed short of data).
        reader.peekMarker();
        if (reader.state() == TelemetryAmf3Reader::kGood && !reader.readValue(entry->value))
            return;
        insert(std::move(entry));
    }
}

void Amf3Dictionary::writeEntries(TelemetryAmf3Writer& writer) const
{
    // Entries go out in bucket order, not in the order they were set.
    for (const auto& bucket : m_buckets) {
        for (const auto& entry : bucket) {
            writer.writeValue(entry->key);
            writer.writeValue(entry->value);
        }
    }
}

} // namespace coreplayer
