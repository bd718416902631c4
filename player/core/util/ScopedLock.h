#pragma once

// Holds one of the player's platform locks for a scope. The hold is
// registered with the thread's heap entry frame, so that an out-of-memory
// abort that unwinds past the scope releases it.

namespace TVgc {
class PlatformCriticalSection;
}

namespace coreplayer {

class ScopedLock {
public:
    explicit ScopedLock(TVgc::PlatformCriticalSection& section);
    ~ScopedLock();
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    TVgc::PlatformCriticalSection& m_section;
};

} // namespace coreplayer
