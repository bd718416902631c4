/*
 * Decides whether a metric is enabled, from a tree of dotted name segments under a root that
 * matches every name. set() changes the tree through setIn(), which adds the nodes a pattern lacks
 * and removes children that no longer say anything new. isEnabled() walks the tree only when its
 * cache has no answer of the current generation, so a change to the tree must raise m_generation.
 */
#include "player/core/telemetry/MetricFilter.h"

#include <cstring>
#include <vector>

namespace coreplayer {
namespace {

// Exact means the pattern ends at the node, Descend that it goes on below it.
enum class Match { None, Exact, Descend };

// A pattern's trailing "*", then a trailing ".", take no part in matching.
size_t effectiveLength(const char* name)
{
    // "render.text.*" loses its star, then its dot, and counts as the 11 characters of
    // "render.text"; "*" alone counts as 0.
    size_t length = std::strlen(name);
    if (length > 0 && name[length - 1] == '*')
        --length;
    if (length > 0 && name[length - 1] == '.')
        --length;
    return length;
}

bool isWholeSpace(const MetricFilterNode& node) { return node.name == "*"; }

Match compare(const MetricFilterNode& node, const char* name)
{
    // The whole name space's node consumes nothing of the name.
    if (isWholeSpace(node))
        return name[0] == '*' ? Match::Exact : Match::Descend;
    // For the node "render", "render.*" is Exact, "render.text" is Descend, and "renderer" is None
    // because no dot follows the segment.
    const size_t length = node.name.size();
    const size_t effective = effectiveLength(name);
    if (effective < length || std::strncmp(name, node.name.c_str(), length) != 0)
        return Match::None;
    if (effective == length)
        return Match::Exact;
    return name[length] == '.' ? Match::Descend : Match::None;
}

// The name below the node's segment.
const char* restAfter(const MetricFilterNode& node, const char* name)
{
    // Valid only after Match::Descend, when a dot follows the segment: "render.text" below
    // "render" leaves "text". For an Exact name the extra 1 would step past the terminator.
    return isWholeSpace(node) ? name : name + node.name.size() + 1;
}

// The chain of nodes a pattern makes: segments before a dot that is
// followed by more than a star take the flag of intermediate segments.
std::unique_ptr<MetricFilterNode> buildFromPattern(const char* pattern, bool leaf, bool intermediate)
{
    auto node = std::make_unique<MetricFilterNode>();
    const char* dot = std::strchr(pattern, '.');
    // "render.text.*" makes "render" with the intermediate flag and below it "text" with the leaf
    // flag; the dot before the star ends the chain.
    if (dot && dot[1] != '\0' && dot[1] != '*') {
        node->name.assign(pattern, dot);
        node->enabled = intermediate;
        node->child = buildFromPattern(dot + 1, leaf, intermediate);
        return node;
    }
    node->name = dot ? std::string(pattern, dot) : std::string(pattern);
    node->enabled = leaf;
    return node;
}

// Children that all say what the node says, and have none of their own,
// add nothing: they go.
bool collapse(MetricFilterNode& node)
{
    if (!node.child)
        return false;
    for (const MetricFilterNode* child = node.child.get(); child; child = child->next.get()) {
        // One child that differs, or that has children itself, keeps them all, since dropping it
        // would change an answer.
        if (child->enabled != node.enabled || child->child)
            return false;
    }
    node.child.reset();
    return true;
}

// Packs a cache entry into the table's value word.
void* cacheValue(bool enabled, int32_t generation)
{
    // The lowest bit holds the flag and the rest the generation: 3 and true pack to 7. Generation
    // 0 and false pack to null, so whether an entry exists must be taken from the cache lookup's
    // result, not from the value.
    return reinterpret_cast<void*>((uintptr_t(uint32_t(generation)) << 1) | (enabled ? 1u : 0u));
}

bool cachedEnabled(void* value) { return (reinterpret_cast<uintptr_t>(value) & 1u) != 0; }

int32_t cachedGeneration(void* value) { return int32_t(uint32_t(reinterpret_cast<uintptr_t>(value) >> 1)); }

constexpr int32_t kCacheBuckets = 15;
constexpr int32_t kNodeBytes = 32;

} // namespace

MetricFilter::MetricFilter() : m_cache(kCacheBuckets, 0)
{
    m_root.name = "*";
    // Until a pattern is set, every name is enabled.
    m_root.enabled = true;
    m_treeBytes = kNodeBytes + int32_t(m_root.name.size());
}

MetricFilter::~MetricFilter() = default;

bool MetricFilter::isEnabled(const char* name)
{
    void* entry = nullptr;
    // An entry of an older generation counts as missing and is replaced below.
    if (m_cache.lookup(name, &entry) && cachedGeneration(entry) == m_generation)
        return cachedEnabled(entry);
    const bool enabled = lookup(name);
    m_cache.insert(name, cacheValue(enabled, m_generation));
    return enabled;
}

bool MetricFilter::lookup(const char* name) const
{
    // The root matches every name, so the walk always decides.
    return lookupIn(&m_root, name).value_or(m_root.enabled);
}

std::optional<bool> MetricFilter::lookupIn(const MetricFilterNode* first, const char* name)
{
    for (const MetricFilterNode* node = first; node; node = node->next.get()) {
        switch (compare(*node, name)) {
        case Match::Exact:
            // Asked for the segment itself, the node's own flag answers; its children do not
            // matter.
            return node->enabled;
        case Match::Descend:
            if (node->child) {
                // If no child matches, the deepest node reached decides: "render.line" takes the
                // flag of "render" when only "text" is below it.
                if (const std::optional<bool> below = lookupIn(node->child.get(), restAfter(*node, name)))
                    return below;
            }
            return node->enabled;
        case Match::None:
            break;
        }
    }
    return std::nullopt;
}

size_t MetricFilter::treeSize() const
{
    size_t bytes = 0;
    // Depth first without recursion: siblings and children on one stack.
    std::vector<const MetricFilterNode*> pending = {&m_root};
    while (!pending.empty()) {
        const MetricFilterNode* node = pending.back();
        pending.pop_back();
        bytes += kNodeBytes + node->name.size();
        if (node->next)
            pending.push_back(node->next.get());
        if (node->child)
            pending.push_back(node->child.get());
    }
    return bytes;
}

bool MetricFilter::set(const char* pattern, bool enabled)
{
    const bool changed = setIn(&m_root, pattern, enabled).changed;
    // Raising the generation outdates the cached answers at once, without emptying the cache. A
    // call that changes nothing keeps them valid.
    if (changed)
        ++m_generation;
    return changed;
}

MetricFilter::SetOutcome MetricFilter::setIn(MetricFilterNode* first, const char* pattern, bool enabled)
{
    for (MetricFilterNode* node = first; node; node = node->next.get()) {
        switch (compare(*node, pattern)) {
        case Match::Descend: {
            const char* rest = restAfter(*node, pattern);
            SetOutcome below;
            if (node->child)
                below = setIn(node->child.get(), rest, enabled);
            SetOutcome outcome{true, below.changed, false};
            if (!below.taken) {
                // New intermediate nodes copy this node's flag, so only names at or below the
                // pattern change. With just an enabled root, disabling "render.text" adds an
                // enabled "render" holding a disabled "text".
                std::unique_ptr<MetricFilterNode> made = buildFromPattern(rest, enabled, node->enabled);
                made->next = std::move(node->child);
                node->child = std::move(made);
                outcome.changed = true;
            }
            // Collapsing climbs one level at a time. Enabling "render.text" again removes "text"
            // from "render", then "render" from the root, which leaves the root alone.
            if (below.collapse)
                outcome.collapse = collapse(*node);
            return outcome;
        }
        case Match::Exact: {
            const bool differs = node->enabled != enabled;
            // Read before the children go: dropping them counts as a change even when the node's
            // own flag stays the same.
            const bool hadChildren = node->child != nullptr;
            node->child.reset();
            node->enabled = enabled;
            return {true, differs || hadChildren, differs || hadChildren};
        }
        case Match::None:
            break;
        }
    }
    // Nothing here took the pattern, so the caller one level up builds the missing nodes.
    return {};
}

} // namespace coreplayer
