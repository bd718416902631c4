#pragma once

#include <cstdint>

namespace TVgc {
class RCObject;
}

namespace razuvez {

class String;

// One compiled pattern of the cache. The three references are counted.
struct RegExpCacheEntry {
    String* source = nullptr;
    String* flags = nullptr;
    // The collector object that owns the compiled pattern.
    TVgc::RCObject* compiled = nullptr;
    uint64_t stamp = 0;
    uint32_t hits = 0;
    int32_t options = 0;
    bool global = false;
    bool hasNamedGroups = false;
};

// The core's four most recently used compiled patterns, keyed by the identity
// of their source and flags strings. It turns itself off for good when
// patterns are seldom reused; the core's presweep empties and re-enables it.
class RegExpCache {
public:
    static constexpr int kEntries = 4;

    RegExpCache() = default;
    ~RegExpCache() { clear(); }
    RegExpCache(const RegExpCache&) = delete;
    RegExpCache& operator=(const RegExpCache&) = delete;

    // On a miss the least recently used entry, emptied for the caller to fill
    // with fill(); null when the cache is off, the lookup that turns it off
    // included.
    RegExpCacheEntry* lookup(String* source, String* flags, bool& found);
    bool contains(String* source, String* flags) const;
    void fill(RegExpCacheEntry* entry, String* source, String* flags, TVgc::RCObject* compiled);

    // Releases every entry and turns the cache on again.
    void clear();

    bool isDisabled() const { return m_disabled; }
    const RegExpCacheEntry& entry(int index) const { return m_entries[index]; }

private:
    // A cache whose entries are seldom reused costs more than it saves.
    static constexpr uint64_t kLookupsBeforeJudging = 1000;
    static constexpr uint64_t kSingleUseRatio = 10;

    RegExpCacheEntry* find(String* source, String* flags);
    RegExpCacheEntry* leastRecentlyUsed();
    void account(const RegExpCacheEntry& victim);
    static void release(RegExpCacheEntry& entry);

    RegExpCacheEntry m_entries[kEntries];
    uint64_t m_uses = 0;
    uint64_t m_singleUseEvictions = 0;
    uint64_t m_extraUses = 0;
    bool m_disabled = false;
};

} // namespace razuvez
