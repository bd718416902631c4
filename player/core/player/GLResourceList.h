#pragma once

// The resources of one GL context, most recently linked first. The context
// answers a loss by releasing them all and a restored context by restoring
// them in the same order.

#include <cstdint>

namespace coreplayer {

class GLResourceNode;

class GLResourceList {
public:
    GLResourceList() = default;
    // The nodes outlive the list: they are left in none.
    virtual ~GLResourceList();
    GLResourceList(const GLResourceList&) = delete;
    GLResourceList& operator=(const GLResourceList&) = delete;

    // Every node's release, in list order; an owner may do more around it.
    virtual void releaseAll() { releaseResources(); }
    // Every node's restore in list order; false at the first that fails.
    virtual bool restoreAll() { return restoreResources(); }
    virtual int64_t size() const;

    GLResourceNode* head() const { return m_head; }

protected:
    void releaseResources();
    bool restoreResources();

private:
    friend class GLResourceNode;

    GLResourceNode* m_head = nullptr;
};

} // namespace coreplayer
