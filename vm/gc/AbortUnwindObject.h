#pragma once

namespace TVgc {

class HeapEntryFrame;

// Something an out-of-memory abort must undo before it jumps back to the
// thread's entry frame (a held lock, a collector taken by the thread). The
// object registers itself with the frame while it holds its resource.
class AbortUnwindObject {
public:
    virtual ~AbortUnwindObject() = default;
    virtual void unwind() = 0;

protected:
    AbortUnwindObject() = default;
    AbortUnwindObject(const AbortUnwindObject&) = delete;
    AbortUnwindObject& operator=(const AbortUnwindObject&) = delete;

private:
    friend class HeapEntryFrame;

    AbortUnwindObject* m_nextUnwind = nullptr;
    AbortUnwindObject* m_prevUnwind = nullptr;
};

} // namespace TVgc
