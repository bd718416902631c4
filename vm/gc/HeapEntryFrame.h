#pragma once

#include <csetjmp>

namespace TVgc {

class AbortUnwindObject;
class GC;
class GCHeap;

// A thread's way into the page heap. The outermost frame of a thread enters
// the heap and receives the long jump of an out-of-memory abort; frames
// nested inside it stay inert. The owner arms the jump buffer itself:
//
//     HeapEntryFrame frame;
//     if (setjmp(frame.jmpbuf()) == 0) { ... }
class HeapEntryFrame {
public:
    HeapEntryFrame();
    ~HeapEntryFrame();
    HeapEntryFrame(const HeapEntryFrame&) = delete;
    HeapEntryFrame& operator=(const HeapEntryFrame&) = delete;

    std::jmp_buf& jmpbuf() { return m_jmpbuf; }

    // The heap this frame entered; null for a nested frame.
    GCHeap* heap() const { return m_heap; }
    HeapEntryFrame* previous() const { return m_previous; }

    GC* activeCollector() const { return m_activeCollector; }
    void setActiveCollector(GC* gc) { m_activeCollector = gc; }

    // Registers / unregisters an object that an abort must undo.
    void trackLock(AbortUnwindObject* object);
    void forgetLock(AbortUnwindObject* object);
    bool isTracked(const AbortUnwindObject* object) const;

    // Undoes every registered object, newest first.
    void unwindAll();

private:
    friend class GCHeap;

    std::jmp_buf m_jmpbuf;
    GCHeap* m_heap = nullptr;
    GC* m_activeCollector = nullptr;
    AbortUnwindObject* m_abortUnwindList = nullptr;
    HeapEntryFrame* m_previous = nullptr;
};

} // namespace TVgc
