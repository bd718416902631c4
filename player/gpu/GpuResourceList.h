#pragma once

// The GPU renderer's list of cached resources, the most recently used first,
// within a byte budget. A listed node's size counts in the list's total; a
// node added over the budget evicts the least recently used ones until the
// total fits or only the new one is left, which stays however large it is.
// An evicted node's owner hears of it through the node's removal callback.

#include <cstdint>

namespace coreplayer {

class GpuResourceList;

class GpuResourceNode {
public:
    // Runs once the node has left the list; the owner may delete it there.
    using RemovalCallback = void (*)(GpuResourceNode& node, void* user);

    GpuResourceNode() = default;
    GpuResourceNode(const GpuResourceNode&) = delete;
    GpuResourceNode& operator=(const GpuResourceNode&) = delete;
    // A listed node leaves its list without calling back.
    virtual ~GpuResourceNode();

    GpuResourceList* list() const { return m_list; }

    // Fixed while the node is listed.
    uint64_t size = 0;
    RemovalCallback removalCallback = nullptr;
    void* user = nullptr;

private:
    friend class GpuResourceList;
    GpuResourceList* m_list = nullptr;
    GpuResourceNode* m_previous = nullptr;
    GpuResourceNode* m_next = nullptr;
};

class GpuResourceList {
public:
    static constexpr uint64_t kDefaultLimit = 1000000;

    GpuResourceList() = default;
    GpuResourceList(const GpuResourceList&) = delete;
    GpuResourceList& operator=(const GpuResourceList&) = delete;
    // Nodes still listed are let go, not called back.
    ~GpuResourceList()
    {
        while (m_front)
            unlink(*m_front);
    }

    // Adds the node's size to the total, then evicts older nodes while the
    // total passes the limit; a node listed elsewhere leaves that list
    // first.
    void addToFront(GpuResourceNode& node)
    {
        link(node);
        while (m_totalSize > m_limit && m_back != &node)
            evictLeastRecent();
    }
    // Marks a listed node as just used.
    void moveToFront(GpuResourceNode& node)
    {
        if (node.m_list != this || m_front == &node)
            return;
        unlink(node);
        link(node);
    }
    // Without calling back.
    void remove(GpuResourceNode& node)
    {
        if (node.m_list == this)
            unlink(node);
    }
    // The least recently used node leaves the list, then its callback
    // runs. False when the list is empty.
    bool evictLeastRecent()
    {
        GpuResourceNode* node = m_back;
        if (!node)
            return false;
        unlink(*node);
        if (node->removalCallback)
            node->removalCallback(*node, node->user);
        return true;
    }

    // Every node evicted, the most recent first.
    void clear()
    {
        while (m_front) {
            GpuResourceNode* node = m_front;
            unlink(*node);
            if (node->removalCallback)
                node->removalCallback(*node, node->user);
        }
    }

    // Bytes; takes effect at the next addition.
    void setLimit(uint64_t limit) { m_limit = limit; }
    uint64_t limit() const { return m_limit; }
    GpuResourceNode* front() const { return m_front; }
    GpuResourceNode* back() const { return m_back; }
    uint64_t totalSize() const { return m_totalSize; }
    int32_t count() const { return m_count; }

private:
    void link(GpuResourceNode& node)
    {
        if (node.m_list)
            node.m_list->unlink(node);
        node.m_list = this;
        node.m_next = m_front;
        if (m_front)
            m_front->m_previous = &node;
        else
            m_back = &node;
        m_front = &node;
        m_totalSize += node.size;
        ++m_count;
    }
    void unlink(GpuResourceNode& node)
    {
        (node.m_previous ? node.m_previous->m_next : m_front) = node.m_next;
        (node.m_next ? node.m_next->m_previous : m_back) = node.m_previous;
        node.m_previous = node.m_next = nullptr;
        node.m_list = nullptr;
        m_totalSize -= node.size;
        --m_count;
    }

    GpuResourceNode* m_front = nullptr;
    GpuResourceNode* m_back = nullptr;
    uint64_t m_totalSize = 0;
    uint64_t m_limit = kDefaultLimit;
    int32_t m_count = 0;
};

inline GpuResourceNode::~GpuResourceNode()
{
    if (m_list)
        m_list->remove(*this);
}

} // namespace coreplayer
