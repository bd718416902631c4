#pragma once

// A display object's filters in the order they are applied, each reading
// the previous one's output. The list owns its filters.

#include <cstdint>
#include <memory>

namespace coreplayer {

class BitmapFilter;

class NodeList {
public:
    NodeList() = default;
    ~NodeList() { clear(); }
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;

    // At the tail.
    void append(std::unique_ptr<BitmapFilter> filter);
    // Every filter deleted, head first.
    void clear();
    // Unless other is this list: its filters deleted, then a clone of each of
    // other's appended in order.
    void transferTo(const NodeList& other);
    // The same list, or as many filters, pairwise of the same kind and
    // parameters in the same order.
    static bool equals(const NodeList& a, const NodeList& b);

    BitmapFilter* head() const { return m_head; }
    BitmapFilter* tail() const { return m_tail; }
    int32_t count() const { return m_count; }
    bool empty() const { return m_count == 0; }

private:
    BitmapFilter* m_head = nullptr;
    BitmapFilter* m_tail = nullptr;
    int32_t m_count = 0;
};

} // namespace coreplayer
