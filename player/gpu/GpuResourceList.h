#pragma once

// The GPU renderer's list of cached resources, the most recently used first.
// A listed node's size counts in the list's total; the renderer keeps its
// memory budget by evicting from the back, and an evicted node's owner hears
// of it through the node's removal callback.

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
    GpuResourceList() = default;
    GpuResourceList(const GpuResourceList&) = delete;
    GpuResourceList& operator=(const GpuResourceList&) = delete;
    // Nodes still listed are let go, not called back.
    ~GpuResourceList()
    {
        while (m_front)
            unlink(*m_front);
    }

    // Adds the node's size to the total; a node listed elsewhere leaves
    // that list first.
    void addToFront(GpuResourceNode& node)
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
    // Marks a listed node as just used.
    void moveToFront(GpuResourceNode& node)
    {
        if (node.m_list != this || m_front == &node)
            return;
        unlink(node);
        addToFront(node);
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

    GpuResourceNode* front() const { return m_front; }
    GpuResourceNode* back() const { return m_back; }
    uint64_t totalSize() const { return m_totalSize; }
    int32_t count() const { return m_count; }

private:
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
    int32_t m_count = 0;
};

inline GpuResourceNode::~GpuResourceNode()
{
    if (m_list)
        m_list->remove(*this);
}

} // namespace coreplayer
