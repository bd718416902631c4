#pragma once

// The objects of a player that keep GPU resources of their own, told when
// the GPU's resources go and when they are back.

#include <mutex>
#include <vector>

namespace coreplayer {

class GpuListener {
public:
    virtual void gpuResourcesGoingAway() = 0;
    virtual void gpuResourcesRestored() = 0;

protected:
    ~GpuListener() = default;
};

class GpuListeners {
public:
    // A listener is registered once however often it is added.
    void add(GpuListener* listener);
    void remove(GpuListener* listener);
    // Under the list's lock: a listener may leave the list while it is told.
    void notifyGoingAway();
    void notifyRestored();

private:
    template <typename Notice>
    void tell(Notice notice);

    std::recursive_mutex m_lock;
    std::vector<GpuListener*> m_listeners;
};

} // namespace coreplayer
