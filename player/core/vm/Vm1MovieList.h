#pragma once

// The script objects that stand for roots of older-engine movies. A root's
// node holds its object only weakly, so an object nothing else reaches must
// let go of its node before the collector frees it: the core walks its list
// ahead of every sweep.

namespace coreplayer {

class Vm1MovieEntry {
public:
    // Unmarked going into a sweep: the node leaves its display list.
    virtual void detachNode() = 0;
    // The collector object whose mark bit says whether it survives.
    virtual const void* collectedObject() const = 0;

    // The core tore its list down: the entry no longer touches it.
    bool coreDetached() const { return m_coreDetached; }

protected:
    Vm1MovieEntry() = default;
    ~Vm1MovieEntry() = default;

private:
    friend class Vm1MovieList;

    Vm1MovieEntry* m_next = nullptr;
    Vm1MovieEntry* m_previous = nullptr;
    bool m_coreDetached = false;
};

class Vm1MovieList {
public:
    Vm1MovieList() = default;
    Vm1MovieList(const Vm1MovieList&) = delete;
    Vm1MovieList& operator=(const Vm1MovieList&) = delete;

    // At the head.
    void link(Vm1MovieEntry* entry);
    // Nothing once the core detached the entry.
    void unlink(Vm1MovieEntry* entry);
    // Ahead of a sweep every unmarked entry detaches its node; at teardown
    // every entry is cut loose from the list instead.
    void sweep(bool teardown);
    bool isEmpty() const { return !m_head; }

private:
    Vm1MovieEntry* m_head = nullptr;
};

} // namespace coreplayer
