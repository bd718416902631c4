#pragma once

// One piece of a 3D device's GL work on the shared context: the surface's
// GPU lock taken, the context current, and whether another user touched
// the context since the device's own last work. Closes on every exit path.

#include <cstdint>

namespace razuvez {
class VmCore;
}

namespace coreplayer {

class Dudud3ASurface;

class GLContextScope {
public:
    // The users the lock records.
    enum UserKind : int32_t {
        kSurfaceWork = 4,
        kDrawing = 5,
        kResourceWork = 6,
        kDestruction = 10,
        // Leaves the record as it is.
        kUnrecorded = 21,
        // As expected kind: no user's work is the device's own.
        kAnyUser = 22,
    };
    static constexpr int32_t kErrBackgroundExecution = 3768;

    // In the background the scope fails without the lock and, while script
    // runs on core, raises 3768 (a long jump: the caller holds nothing yet).
    // changedDefault is what changed answers when the last user was this
    // one; another records this one unless it was the expected one.
    GLContextScope(Dudud3ASurface* surface, int32_t kind, const void* user, int32_t expectedKind,
                   const void* expectedUser, bool changedDefault, razuvez::VmCore* core);
    ~GLContextScope();
    GLContextScope(const GLContextScope&) = delete;
    GLContextScope& operator=(const GLContextScope&) = delete;

    bool failed() const { return m_failed; }
    bool changed() const { return m_changed; }

private:
    Dudud3ASurface* m_surface;
    bool m_failed = true;
    bool m_changed = true;
    bool m_locked = false;
    bool m_accessed = false;
};

} // namespace coreplayer
