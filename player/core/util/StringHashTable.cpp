/*
 * Hashes, compares and frees C-string keys through the hooks that HashTable calls. The hash
 * ignores ASCII case whatever the flags say, so keys that differ only in case share a hash and
 * keysEqual tells them apart.
 */
#include "player/core/util/StringHashTable.h"

#include <bit>

#include "player/core/util/AsciiCase.h"
#include "player/core/util/CStrings.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

uint32_t hashStringNoCase(const char* text)
{
    uint32_t h = 0;
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p; ++p)
        h = uint32_t(toUpperAsciiByte(*p)) ^ std::rotl(h, 4);
    return h;
}

StringHashTable::StringHashTable(int32_t bucketCount, uint8_t flags) : HashTable(bucketCount), m_flags(flags) {}

StringHashTable::~StringHashTable()
{
    // Must run here: once the base destructor starts, releaseEntry no longer dispatches to this
    // class and owned keys would leak.
    removeAll();
}

// A null key hashes to 0, as the empty string does. "Ab" gives 0x41, then 0x42 ^ 0x410 = 0x452.
uint64_t StringHashTable::hash(const void* key) const
{
    return key ? hashStringNoCase(static_cast<const char*>(key)) : 0;
}

bool StringHashTable::keysEqual(const void* entryKey, const void* key) const
{
    return equalsMaybeNoCase(static_cast<const char*>(entryKey), static_cast<const char*>(key), m_flags & kCaseSensitive);
}

void StringHashTable::releaseEntry(const void* key, void*)
{
    if ((m_flags & kOwnsKeys) && key)
        TVgc::systemFree(const_cast<void*>(key));
}

} // namespace coreplayer
