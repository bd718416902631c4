#pragma once

// An object holding GL objects of a display context or renderer: it sits on
// the context's resource list, so that a lost context lets every GL object
// go and a restored one makes them again.

#include <cstdint>

namespace coreplayer {

class GLResourceList;

class GLResourceNode {
public:
    // At the head of list; null leaves the node in none.
    explicit GLResourceNode(GLResourceList* list);
    virtual ~GLResourceNode();
    GLResourceNode(const GLResourceNode&) = delete;
    GLResourceNode& operator=(const GLResourceNode&) = delete;

    // At the head of list; a node already in it stays where it is, one in
    // another list leaves that one first.
    void link(GLResourceList& list);
    void unlink();

    // The GL objects are gone with the context: forget their names.
    virtual void release() = 0;
    // Makes them again in the new context; false when that failed.
    virtual bool restore() = 0;
    // Bytes of GL memory held.
    virtual int64_t size() const { return 0; }

    GLResourceList* list() const { return m_list; }
    GLResourceNode* next() const { return m_next; }
    GLResourceNode* previous() const { return m_previous; }

private:
    friend class GLResourceList;

    GLResourceNode* m_next = nullptr;
    GLResourceNode* m_previous = nullptr;
    GLResourceList* m_list = nullptr;
};

} // namespace coreplayer
