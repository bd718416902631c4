#pragma once

// The handlers the player polls once a tick for network work done on other
// threads. Any thread may add or remove a handler; a handler's poll runs
// outside the lock, and removal waits while another thread polls the same
// handler, so that a removed handler is never still being polled.

#include <pthread.h>

#include <vector>

#include "vm/gc/TMutex.h"

namespace coreplayer {

class NetworkHandler {
public:
    virtual ~NetworkHandler() = default;
    // True when work was done and a frame is wanted.
    virtual bool poll() = 0;
    virtual void notifyFirst() = 0;
    virtual void notifySecond() = 0;
};

class NetworkHandlerList {
public:
    NetworkHandlerList() = default;
    NetworkHandlerList(const NetworkHandlerList&) = delete;
    NetworkHandlerList& operator=(const NetworkHandlerList&) = delete;

    void add(NetworkHandler* handler);
    // Every entry equal to the handler goes; a handler not listed changes nothing.
    void remove(NetworkHandler* handler);
    // Any handler's answer of true makes the answer true.
    bool pollAll();
    void notifyFirst();
    void notifySecond();

private:
    bool polledElsewhere(const NetworkHandler* handler) const;
    void enter();
    void leave();

    TVgc::TMutex m_lock;
    std::vector<NetworkHandler*> m_handlers;
    NetworkHandler* m_polling = nullptr;
    pthread_t m_pollingThread{};
};

} // namespace coreplayer
