#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Named notices of the main thread, delivered at once to every observer of
// the name in the order they were added.
class NotificationCenter {
public:
    using Callback = void (*)(void* context, const void* object);

    virtual ~NotificationCenter() = default;

    // An id for removeObserver.
    int32_t addObserver(const char* name, Callback callback, void* context);
    void removeObserver(int32_t id);
    virtual void post(const char* name, const void* object);

    static NotificationCenter& current();
    // A center that outlives its use; null brings the process's own back.
    static void install(NotificationCenter* center);

private:
    struct Observer {
        int32_t id;
        std::string name;
        Callback callback;
        void* context;
    };

    std::vector<Observer> m_observers;
    int32_t m_nextId = 1;
};

} // namespace host
