#pragma once

// Every display list of a player, the newest first. A walk that can add or
// remove display lists registers its iterator, which such a change ends.

#include <cstdint>

#include "player/core/util/ArrayList.h"
#include "vm/gc/GCFinalizedObject.h"

namespace coreplayer {

class DisplayList;
class DisplayListIterator;

class DisplayListManager {
public:
    explicit DisplayListManager(TVgc::GC* gc) : m_gc(gc) {}
    DisplayListManager(const DisplayListManager&) = delete;
    DisplayListManager& operator=(const DisplayListManager&) = delete;

    void add(DisplayList* list);
    void remove(DisplayList* list);
    void clearIterators();

private:
    friend class DisplayListIterator;

    class Element : public TVgc::GCFinalizedObject {
    public:
        static constexpr uint32_t kAllocFlags = TVgc::GC::Zero | TVgc::GC::ContainsPointers;
        Element(DisplayList* displayList, Element* next) : displayList(displayList), next(next) {}
        DisplayList* displayList;
        Element* next;
    };

    void endRegisteredWalks();

    TVgc::GC* m_gc;
    Element* m_head = nullptr;
    ArrayList m_iterators;
};

class DisplayListIterator {
public:
    DisplayListIterator(DisplayListManager& manager, bool registered);
    ~DisplayListIterator();
    DisplayListIterator(const DisplayListIterator&) = delete;
    DisplayListIterator& operator=(const DisplayListIterator&) = delete;

    // Null at the end, or once the walk was ended.
    DisplayList* next();
    void reset() { m_current = m_manager.m_head; }

private:
    friend class DisplayListManager;

    DisplayListManager& m_manager;
    DisplayListManager::Element* m_current;
    bool m_registered;
};

} // namespace coreplayer
