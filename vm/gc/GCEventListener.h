#pragma once

namespace TVgc {

class GC;

// Hooks around a collector's sweeps and zero-count reaps. A listener links
// itself at the head of its collector's list when constructed and unlinks
// itself when destroyed; the hooks run on the thread that owns the collector.
class GCEventListener {
public:
    explicit GCEventListener(GC* gc);
    virtual ~GCEventListener();
    GCEventListener(const GCEventListener&) = delete;
    GCEventListener& operator=(const GCEventListener&) = delete;

    // Before the sweep frees anything; weak references read here keep their referents.
    virtual void presweep() {}
    virtual void postsweep() {}
    virtual void prereap() {}
    virtual void postreap() {}
    // Before the reaper destroys the object.
    virtual void prereapObject(void* object) {}

    GC* collector() const { return m_gc; }

private:
    friend class GC;

    GC* m_gc;
    GCEventListener* m_next = nullptr;
    GCEventListener* m_prev = nullptr;
};

} // namespace TVgc
