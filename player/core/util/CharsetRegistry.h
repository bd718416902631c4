#pragma once

// The registry of charset names, as scripts pass them to multi-byte reads
// and writes, with their Windows code page numbers. Names compare without
// case. Created on first use by the platform globals.

#include <cstdint>

#include "player/core/util/StringHashTable.h"

namespace coreplayer {

class CharsetRegistry {
public:
    static CharsetRegistry* create();
    ~CharsetRegistry() = default;
    CharsetRegistry(const CharsetRegistry&) = delete;
    CharsetRegistry& operator=(const CharsetRegistry&) = delete;

    // -1 when the name is unknown.
    int32_t codePageOf(const char* name) const;
    // The first name registered for the code page in the table's own
    // order (buckets in order, newest entry of a bucket first), or null.
    const char* nameOf(int32_t codePage) const;

    int32_t nameCount() const { return m_names.entryCount(); }

private:
    CharsetRegistry();

    StringHashTable m_names;
};

} // namespace coreplayer
