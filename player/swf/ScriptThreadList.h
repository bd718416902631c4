#pragma once

// A list of timelines (those that play streaming sound, those the URL
// loading code registers), the newest first. Removing the element a walk is
// about to return moves the walk past it.

namespace coreplayer {

class ScriptThread;
class ScriptThreadListIterator;

class ScriptThreadList {
public:
    ScriptThreadList() = default;
    ~ScriptThreadList();
    ScriptThreadList(const ScriptThreadList&) = delete;
    ScriptThreadList& operator=(const ScriptThreadList&) = delete;

    void add(ScriptThread* thread);
    // The first element holding the thread; nothing when absent.
    void remove(ScriptThread* thread);
    bool contains(const ScriptThread* thread) const;

private:
    friend class ScriptThreadListIterator;

    struct Element {
        ScriptThread* thread;
        Element* next;
    };

    void freeElement(Element* element);

    Element* m_head = nullptr;
    ScriptThreadListIterator* m_iterators = nullptr;
};

class ScriptThreadListIterator {
public:
    explicit ScriptThreadListIterator(ScriptThreadList& list);
    ~ScriptThreadListIterator();
    ScriptThreadListIterator(const ScriptThreadListIterator&) = delete;
    ScriptThreadListIterator& operator=(const ScriptThreadListIterator&) = delete;

    ScriptThread* next();

private:
    friend class ScriptThreadList;

    ScriptThreadList& m_list;
    ScriptThreadList::Element* m_current;
    ScriptThreadListIterator* m_next;
};

} // namespace coreplayer
