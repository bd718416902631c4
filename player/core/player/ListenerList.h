#pragma once

// Registration of objects with a long-lived owner, with the links inside
// the registered objects so that joining and leaving never allocate. Each
// list is used on its owner's thread only.

namespace coreplayer {

class ListenerList;

class ListenerNode {
public:
    // With a list, the node joins it at once.
    explicit ListenerNode(ListenerList* list = nullptr);
    virtual ~ListenerNode();
    ListenerNode(const ListenerNode&) = delete;
    ListenerNode& operator=(const ListenerNode&) = delete;

    virtual void notify() = 0;
    virtual bool isReady() = 0;
    virtual double nodeValue() { return 0; }

    ListenerList* owner() const { return m_owner; }
    ListenerNode* next() const { return m_next; }
    ListenerNode* prev() const { return m_prev; }

private:
    friend class ListenerList;

    ListenerNode* m_next = nullptr;
    ListenerNode* m_prev = nullptr;
    ListenerList* m_owner = nullptr;
};

class ListenerList {
public:
    ListenerList() = default;
    // The former nodes stay alive and unregistered.
    virtual ~ListenerList();
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;

    // A node registered elsewhere must leave that list first.
    void add(ListenerNode* node);
    void remove(ListenerNode* node);

    // Each walk reads the next node before the call, so a node may leave
    // from inside it.
    virtual void notifyAll();
    virtual bool allReady();
    virtual double totalValue();

    ListenerNode* head() const { return m_head; }
    ListenerNode* tail() const { return m_tail; }

private:
    void linkAtHead(ListenerNode* node);
    void unlink(ListenerNode* node);

    ListenerNode* m_head = nullptr;
    ListenerNode* m_tail = nullptr;
};

} // namespace coreplayer
