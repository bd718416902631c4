#pragma once

// A process-wide thread-local word over a platform thread key. Instances are
// module-level objects: the key is created at start-up and deleted at exit.

#include <pthread.h>

namespace TVgc {

class ThreadLocalSlot {
public:
    // Stops the process when the platform has no key left: the runtime cannot
    // tell its threads apart without one.
    ThreadLocalSlot();
    ~ThreadLocalSlot();

    ThreadLocalSlot(const ThreadLocalSlot&) = delete;
    ThreadLocalSlot& operator=(const ThreadLocalSlot&) = delete;

    // The calling thread's word; null until it stored one.
    void* get() const;
    void set(void* value);

private:
    pthread_key_t m_key;
};

} // namespace TVgc
