#pragma once

#include <memory>
#include <vector>

namespace vyr {

// The shell's stack of shared objects: the array holds a reference to each
// object it keeps.
template <typename T>
class CTObjectArray {
public:
    void pushObject(std::shared_ptr<T> object) { m_objects.push_back(std::move(object)); }
    // The last object, null when there is none.
    T* topObject() const { return m_objects.empty() ? nullptr : m_objects.back().get(); }
    // Takes the last object off, handing its reference to the caller; null,
    // changing nothing, when there is none.
    std::shared_ptr<T> popRetainedObject()
    {
        if (m_objects.empty())
            return nullptr;
        std::shared_ptr<T> top = std::move(m_objects.back());
        m_objects.pop_back();
        return top;
    }
    size_t count() const { return m_objects.size(); }

private:
    std::vector<std::shared_ptr<T>> m_objects;
};

} // namespace vyr
