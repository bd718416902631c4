#pragma once

// A HashTable keyed by C strings. Flag bit 0 set: keys compare with case
// (clear: ASCII letters fold); bit 1 set: the table owns its keys (system
// allocator) and frees them when their entry goes or is replaced. Values are
// never freed.

#include <cstdint>

#include "player/core/util/HashTable.h"

namespace coreplayer {

// The hash of string-keyed tables: ASCII letters folded to upper case, each
// byte XORed into the running value rotated left by 4.
uint32_t hashStringNoCase(const char* text);

class StringHashTable : public HashTable {
public:
    enum Flags : uint8_t {
        kCaseSensitive = 0x1,
        kOwnsKeys = 0x2,
    };

    StringHashTable(int32_t bucketCount, uint8_t flags);
    ~StringHashTable() override;

    uint8_t flags() const { return m_flags; }

protected:
    uint64_t hash(const void* key) const override;
    bool keysEqual(const void* entryKey, const void* key) const override;
    void releaseEntry(const void* key, void* value) override;

private:
    uint8_t m_flags;
};

// The player's table of text-field variable bindings: the same hooks.
class EditTextTable : public StringHashTable {
public:
    EditTextTable(int32_t bucketCount, uint8_t flags) : StringHashTable(bucketCount, flags) {}
};

} // namespace coreplayer
