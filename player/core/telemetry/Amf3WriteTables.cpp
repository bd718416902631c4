#include "player/core/telemetry/Amf3WriteTables.h"

#include "player/core/telemetry/Amf3Hashing.h"

namespace coreplayer {

namespace {
constexpr size_t kFirstBuckets = 128;
constexpr size_t kBaseBytes = 168;
constexpr size_t kBucketBytes = 8;
} // namespace

size_t Amf3WriteTables::TextHash::operator()(std::string_view text) const
{
    return amf3StringHash(text.data(), text.size());
}

size_t Amf3WriteTables::IdentityHash::operator()(const void* key) const
{
    return amf3IdentityHash(key);
}

Amf3WriteTables::Amf3WriteTables()
    : m_strings(kFirstBuckets), m_traits(kFirstBuckets), m_objects(kFirstBuckets)
{
}

Amf3WriteTables::~Amf3WriteTables() = default;

int32_t Amf3WriteTables::storeString(std::string text)
{
    const int32_t index = m_nextString++;
    const size_t length = text.size();
    // A key already present keeps its entry and takes the new index.
    const auto [entry, inserted] = m_strings.try_emplace(std::move(text), index);
    if (inserted)
        m_stringBytes += length;
    else
        entry->second = index;
    return index;
}

void Amf3WriteTables::addString(const char* text)
{
    storeString(text);
}

void Amf3WriteTables::addStringN(const char* bytes, size_t length)
{
    storeString(std::string(bytes, length));
}

void Amf3WriteTables::addTraits(const Amf3Traits* traits)
{
    m_traits[traits] = m_nextTraits++;
}

int32_t Amf3WriteTables::storeObject(Amf3RefObject* object)
{
    const int32_t index = m_nextObject++;
    m_objects[object] = index;
    return index;
}

void Amf3WriteTables::addObject(Amf3RefObject* object)
{
    storeObject(object);
}

int32_t Amf3WriteTables::findString(std::string_view text)
{
    const auto found = m_strings.find(text);
    return found == m_strings.end() ? -1 : found->second;
}

int32_t Amf3WriteTables::findTraits(const Amf3Traits* traits)
{
    const auto found = m_traits.find(traits);
    return found == m_traits.end() ? -1 : found->second;
}

int32_t Amf3WriteTables::findObject(Amf3RefObject* object)
{
    const auto found = m_objects.find(object);
    return found == m_objects.end() ? -1 : found->second;
}

void Amf3WriteTables::clearStrings()
{
    m_strings.clear();
    m_stringBytes = 0;
    m_nextString = 0;
}

void Amf3WriteTables::clearTraits()
{
    m_traits.clear();
    m_nextTraits = 0;
}

void Amf3WriteTables::clearObjects()
{
    // Records, most of what is sent, enter no object: clearing the empty
    // table would still wipe its buckets after each of them.
    if (!m_objects.empty())
        m_objects.clear();
    m_nextObject = 0;
}

void Amf3WriteTables::clearAll()
{
    clearStrings();
    clearObjects();
    clearTraits();
}

size_t Amf3WriteTables::memorySize() const
{
    return kBucketBytes * (m_strings.bucket_count() + m_traits.bucket_count() + m_objects.bucket_count()) +
           kBaseBytes;
}

} // namespace coreplayer
