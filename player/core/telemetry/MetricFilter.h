#pragma once

// Which telemetry metrics the peer wants: a tree of dotted name segments,
// each switched on or off, where a name takes the switch of the deepest
// node that matches a prefix of it. ".rend", ".rend." and ".rend.*" name
// the same node; "*" names the whole name space. The session asks before
// every record it writes, so answers for the player's fixed names are
// cached until the tree next changes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "player/core/util/StringHashTable.h"

namespace coreplayer {

struct MetricFilterNode {
    std::string name;
    bool enabled = true;
    std::unique_ptr<MetricFilterNode> next;
    std::unique_ptr<MetricFilterNode> child;
};

class MetricFilter {
public:
    MetricFilter();
    ~MetricFilter();
    MetricFilter(const MetricFilter&) = delete;
    MetricFilter& operator=(const MetricFilter&) = delete;

    // The cached answer. The cache keeps the caller's text as its key, so
    // the name must live as long as the filter; names compare there without
    // regard to ASCII case.
    bool isEnabled(const char* name);
    // The answer from the tree, for names held only for the call.
    bool lookup(const char* name) const;
    // Switches the pattern's names on or off; whether the tree changed.
    bool set(const char* pattern, bool enabled);

    // Raised by each change; 0 while the filter has never changed, when
    // every name is on.
    int32_t generation() const { return m_generation; }
    // The tree's size estimate when the filter was made.
    int32_t treeBytes() const { return m_treeBytes; }
    // The tree's size now: 32 bytes a node and its name's length.
    size_t treeSize() const;
    int32_t cacheEntries() const { return m_cache.entryCount(); }

private:
    struct SetOutcome {
        bool taken = false;
        bool changed = false;
        bool collapse = false;
    };

    static std::optional<bool> lookupIn(const MetricFilterNode* first, const char* name);
    static SetOutcome setIn(MetricFilterNode* first, const char* pattern, bool enabled);

    MetricFilterNode m_root;
    StringHashTable m_cache;
    int32_t m_generation = 0;
    int32_t m_treeBytes = 0;
};

} // namespace coreplayer
