#include "player/net/rtmfp/base/SortedSet.h"

#include <cstdlib>

#include "player/net/rtmfp/base/ClibHooks.h"

namespace coreplayer::rtmfp {
namespace {

// A draw below this raises a node's level by one: probability 1/3.
constexpr uint64_t kLevelUp = MinStdRandom::maxValue() / 3;

} // namespace

SortedSet::SortedSet(KeyComparator::Test less, KeyComparator::Test equal, RetainElement retain, ReleaseElement release,
                     bool replaceOnInsert)
    : m_comparator(less && equal ? new KeyComparator(less, equal) : nullptr),
      m_ownsComparator(true),
      m_replaceOnInsert(replaceOnInsert)
{
    if (!m_comparator)
        std::abort();
    start(retain, release);
}

SortedSet::SortedSet(KeyComparator* comparator, bool ownsComparator, RetainElement retain, ReleaseElement release,
                     bool replaceOnInsert)
    : m_comparator(comparator), m_ownsComparator(ownsComparator), m_replaceOnInsert(replaceOnInsert)
{
    if (m_ownsComparator)
        m_comparator->retain();
    start(retain, release);
}

void SortedSet::start(RetainElement retain, ReleaseElement release)
{
    m_retain = retain;
    m_release = release;
    m_byWord = m_comparator->ordersByWord();
    m_header = static_cast<Node*>(clibCalloc(1, sizeof(Node) + (kHeaderLinks - 1) * sizeof(Node*)));
    if (!m_header)
        std::abort();
}

SortedSet::~SortedSet()
{
    clear();
    clibFree(m_header);
    // The function-pair form holds the comparator's first reference.
    if (m_ownsComparator)
        m_comparator->release();
}

SortedSet::Node* SortedSet::allocateNode(int32_t level)
{
    return static_cast<Node*>(clibCalloc(1, sizeof(Node) + size_t(level) * sizeof(Node*)));
}

bool SortedSet::nodeBefore(const Node* node, const void* key, uint64_t word) const
{
    return m_byWord ? node->word < word : m_comparator->less(keyOf(node->element), key);
}

bool SortedSet::nodeAfter(const Node* node, const void* key, uint64_t word) const
{
    return m_byWord ? word < node->word : m_comparator->less(key, keyOf(node->element));
}

void SortedSet::search(const void* key, Match match, Search& result) const
{
    const uint64_t word = result.word = m_byWord ? m_comparator->orderWord(key) : 0;
    Node* at = m_header;
    for (int32_t level = m_topLevel; level >= 0; --level) {
        while (at->links[level] && nodeBefore(at->links[level], key, word))
            at = at->links[level];
        result.predecessors[level] = at;
    }
    // Past the nodes that are not greater than the key, to the first that matches.
    for (Node* node = at->links[0]; node; node = node->links[0]) {
        const void* nodeKey = keyOf(node->element);
        if (nodeAfter(node, key, word))
            return;
        if (match == Match::Identity ? nodeKey == key : m_comparator->equal(nodeKey, key)) {
            result.found = node;
            return;
        }
        result.predecessors[0] = node;
        result.passedOver = true;
    }
}

int32_t SortedSet::drawLevel()
{
    int32_t level = 0;
    while (level < kMaxLevel && m_levelGenerator.next() < kLevelUp)
        ++level;
    return level;
}

bool SortedSet::insert(RefObject* element)
{
    Search found;
    search(keyOf(element), Match::Equal, found);
    if (found.found && m_replaceOnInsert) {
        if (m_retain)
            m_retain(element);
        RefObject* old = found.found->element;
        found.found->element = element;
        if (m_release)
            m_release(old);
        return true;
    }
    int32_t level = found.passedOver ? 0 : drawLevel();
    if (level > m_topLevel) {
        level = m_topLevel + 1;
        found.predecessors[level] = m_header;
    }
    Node* node = allocateNode(level);
    if (!node)
        return false;
    if (level > m_topLevel)
        m_topLevel = level;
    node->element = element;
    node->word = found.word;
    if (m_retain)
        m_retain(element);
    for (int32_t at = level; at >= 0; --at) {
        node->links[at] = found.predecessors[at]->links[at];
        found.predecessors[at]->links[at] = node;
    }
    ++m_count;
    return true;
}

RefObject* SortedSet::find(const void* key) const
{
    Search found;
    search(key, Match::Equal, found);
    return found.found ? found.found->element : nullptr;
}

void SortedSet::unlinkAndFree(Search& found)
{
    Node* node = found.found;
    for (int32_t level = 0; level <= m_topLevel; ++level) {
        if (found.predecessors[level]->links[level] == node)
            found.predecessors[level]->links[level] = node->links[level];
    }
    RefObject* element = node->element;
    clibFree(node);
    --m_count;
    while (m_topLevel > 0 && !m_header->links[m_topLevel])
        --m_topLevel;
    if (m_release)
        m_release(element);
}

bool SortedSet::removeMatching(const void* key, Match match)
{
    Search found;
    search(key, match, found);
    if (!found.found)
        return false;
    unlinkAndFree(found);
    return true;
}

RefObject* SortedSet::firstElement() const { return m_header->links[0] ? m_header->links[0]->element : nullptr; }

bool SortedSet::popFirst()
{
    Node* first = m_header->links[0];
    if (!first)
        return false;
    Search found;
    for (Node*& predecessor : found.predecessors)
        predecessor = m_header;
    found.found = first;
    unlinkAndFree(found);
    return true;
}

void SortedSet::clear()
{
    Node* node = m_header->links[0];
    for (int32_t level = 0; level < kHeaderLinks; ++level)
        m_header->links[level] = nullptr;
    m_count = 0;
    m_topLevel = 0;
    while (node) {
        Node* following = node->links[0];
        RefObject* element = node->element;
        clibFree(node);
        if (m_release)
            m_release(element);
        node = following;
    }
}

bool SortedSet::copyInto(SlotList* list) const
{
    bool copied = true;
    forEach([&](RefObject* element) { return copied = list->append(element) >= 0; });
    return copied;
}

bool SortedSet::insertAll(const SlotList* list)
{
    for (int32_t handle = list->next(0); handle > 0; handle = list->next(handle)) {
        if (!insert(list->valueAt(handle)))
            return false;
    }
    return true;
}

bool SortedSet::insertAllFrom(const SortedSet* other)
{
    if (!other)
        return false;
    if (other == this)
        return true;
    SlotList snapshot(&retainIfSet, &releaseSlotValue);
    return other->copyInto(&snapshot) && insertAll(&snapshot);
}

} // namespace coreplayer::rtmfp
