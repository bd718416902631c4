#pragma once

// The pointer state's hold on a display node. A node in the collector is
// held through its weak reference, so pointer state never keeps a node
// alive and reads null once the node is freed. The sweep that frees a node
// frees its weak reference too, so the holder lets go of the nodes a sweep
// frees when that sweep begins (collectedNow). A node outside the collector
// is held plainly; whoever owns it tells the player when it goes.

#include <cstddef>

namespace TVgc {
class GCWeakRef;
}

namespace coreplayer {

class DisplayNode;

class DisplayNodeRef {
public:
    DisplayNodeRef() = default;
    DisplayNodeRef(DisplayNode* node) { set(node); }
    DisplayNodeRef& operator=(DisplayNode* node)
    {
        set(node);
        return *this;
    }

    DisplayNode* get() const;
    // The held node without reading through the weak reference, which
    // would keep the node alive inside a sweep's hooks.
    DisplayNode* peek() const;
    bool holds(const DisplayNode* node) const { return node && peek() == node; }
    // The held node is gone, or the sweep that has begun frees it: either
    // way the sweep frees the weak reference, so the hold must let go.
    bool collectedNow() const;
    void reset();

private:
    void set(DisplayNode* node);

    TVgc::GCWeakRef* m_weak = nullptr;
    // Where the node's interface lies in its collector object.
    std::ptrdiff_t m_offset = 0;
    DisplayNode* m_plain = nullptr;
};

} // namespace coreplayer
