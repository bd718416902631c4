#pragma once

// The library's ordered associative container: a skip list (level
// probability 1/3, at most 20 levels) ordered by a comparator over the keys
// of its elements. Without replaceOnInsert it keeps duplicates, a later
// equal element before the earlier ones; elements equivalent to present
// ones but equal to none (as with equal hashes) follow them at level 0 in
// insertion order. Nodes come from the allocation hooks.

#include <cstdint>

#include "player/net/rtmfp/base/KeyComparator.h"
#include "player/net/rtmfp/base/MinStdRandom.h"
#include "player/net/rtmfp/base/SlotList.h"

namespace coreplayer::rtmfp {

class SortedSet : public RefObject {
    enum class Match { Equal, Identity };

public:
    using RetainElement = RefObject* (*)(RefObject* element);
    using ReleaseElement = void (*)(RefObject* element);

    // Makes and owns a comparator of the two tests.
    SortedSet(KeyComparator::Test less, KeyComparator::Test equal, RetainElement retain, ReleaseElement release,
              bool replaceOnInsert = false);
    // Holds a reference to the comparator only when told it owns it.
    SortedSet(KeyComparator* comparator, bool ownsComparator, RetainElement retain, ReleaseElement release,
              bool replaceOnInsert = false);
    ~SortedSet() override;

    // The key the comparator sees: the element itself in a plain set.
    virtual const void* keyOf(const RefObject* element) const { return element; }

    bool insert(RefObject* element);
    // Borrowed.
    RefObject* find(const void* key) const;
    bool contains(const void* key) const { return find(key) != nullptr; }
    // The first element whose key is equal to key.
    bool remove(const void* key) { return removeMatching(key, Match::Equal); }
    // The element whose key is this very pointer.
    bool removeExact(const void* key) { return removeMatching(key, Match::Identity); }
    RefObject* firstElement() const;
    bool popFirst();
    int32_t count() const { return m_count; }
    int32_t topLevel() const { return m_topLevel; }
    void clear();

    // In key order while visit answers true; the set must not change meanwhile.
    template <typename Visit>
    void forEach(Visit visit) const
    {
        for (Node* node = m_header->links[0]; node; node = node->links[0]) {
            if (!visit(node->element))
                return;
        }
    }
    // Over a snapshot that keeps each element alive until it is visited:
    // the set may change during the walk.
    template <typename Visit>
    void forEachSafe(Visit visit) const
    {
        SlotList snapshot(&retainIfSet, &releaseSlotValue);
        if (!copyInto(&snapshot))
            return;
        while (snapshot.count() > 0) {
            const bool goOn = visit(snapshot.firstValue());
            snapshot.removeFirst();
            if (!goOn)
                return;
        }
    }
    bool copyInto(SlotList* list) const;
    bool insertAll(const SlotList* list);
    bool insertAllFrom(const SortedSet* other);

    // The draws of the node levels; tests seed it.
    MinStdRandom& levelGenerator() { return m_levelGenerator; }

private:
    static constexpr int32_t kMaxLevel = 19;
    static constexpr int32_t kHeaderLinks = 21;

    struct Node {
        RefObject* element;
        // The key's order word, for comparators that order by one.
        uint64_t word;
        Node* links[1];
    };
    // What a search found: the predecessor at each level, the node that
    // matched, and whether it walked past equivalent nodes at level 0.
    struct Search {
        Node* predecessors[kMaxLevel + 1];
        Node* found = nullptr;
        bool passedOver = false;
        uint64_t word = 0; // the searched key's order word
    };

    void start(RetainElement retain, ReleaseElement release);
    void search(const void* key, Match match, Search& result) const;
    // Whether the node's key sorts before the searched one, and after it.
    bool nodeBefore(const Node* node, const void* key, uint64_t word) const;
    bool nodeAfter(const Node* node, const void* key, uint64_t word) const;
    int32_t drawLevel();
    void unlinkAndFree(Search& search);
    bool removeMatching(const void* key, Match match);
    static Node* allocateNode(int32_t level);

    KeyComparator* m_comparator;
    bool m_ownsComparator;
    bool m_byWord = false;
    bool m_replaceOnInsert;
    RetainElement m_retain = nullptr;
    ReleaseElement m_release = nullptr;
    int32_t m_count = 0;
    int32_t m_topLevel = 0;
    Node* m_header = nullptr;
    MinStdRandom m_levelGenerator;
};

} // namespace coreplayer::rtmfp
