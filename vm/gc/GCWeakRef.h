#pragma once

namespace TVgc {

class GC;

// A weak reference: an 8-byte pointer-free collector object, so its referent
// is not kept alive by it. At most one exists per referent (GC::weakRefFor);
// it reads null once the referent died or was cleared.
class GCWeakRef {
public:
    // Inside a presweep hook, reading an unmarked referent marks it, so the
    // hook keeps what it reads alive through the sweep.
    void* get() const;
    // The referent without that marking.
    void* peek() const { return m_referent; }

    GCWeakRef(const GCWeakRef&) = delete;
    GCWeakRef& operator=(const GCWeakRef&) = delete;

private:
    friend class GC;

    explicit GCWeakRef(const void* referent) : m_referent(const_cast<void*>(referent)) {}
    static GCWeakRef* create(GC* gc, const void* referent);
    void clear() { m_referent = nullptr; }

    void* m_referent;
};

static_assert(sizeof(void*) == 8, "a weak reference is one word");

} // namespace TVgc
