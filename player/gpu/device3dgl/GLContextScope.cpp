/*
 * Brackets GL work on a surface: the constructor begins access, takes the GPU lock, compares the
 * lock's recorded user with this one and makes the context current. The destructor undoes only the
 * steps that were reached, as the member flags tell. A scope starts out failed and becomes usable
 * only when makeCurrent succeeds.
 */
#include "player/gpu/device3dgl/GLContextScope.h"

#include "player/core/player/CorePlayer.h"
#include "player/core/player/DisplayContext.h"
#include "player/gpu/device3dgl/Dudud3ASurface.h"
#include "vm/core/CallStackEntry.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer {

namespace {

// Only while a method runs is there a script to raise into.
void refuseBackgroundWork(razuvez::VmCore* core)
{
    razuvez::CallStackEntry* top = core ? core->callStackTop() : nullptr;
    if (!top || !top->env())
        return;
    razuvez::Toplevel* toplevel = top->env()->toplevel();
    core->throwErrorWithClass(toplevel->builtinClass(razuvez::Toplevel::kErrorClass),
                              GLContextScope::kErrBackgroundExecution);
}

} // namespace

GLContextScope::GLContextScope(Dudud3ASurface* surface, int32_t kind, const void* user, int32_t expectedKind,
                               const void* expectedUser, bool changedDefault, razuvez::VmCore* core)
    : m_surface(surface)
{
    if (!surface)
        return;
    if (CorePlayer* player = surface->player(); player && !player->isGpuWorkAllowed()) {
        refuseBackgroundWork(core);
        return;
    }
    m_accessed = surface->beginAccess();
    DisplayGPULock& lock = surface->gpuLock();
    lock.lock();
    m_locked = true;
    // Read before setReason, because the tests below need the user that came before this scope.
    const int32_t lastKind = lock.value();
    const void* lastUser = lock.holder();
    // The device's own other work (an upload between two draws) leaves the
    // record on the work that came before it.
    const bool expectedLast = expectedKind != kAnyUser && lastKind == expectedKind && lastUser == expectedUser;
    if (kind != kUnrecorded && !expectedLast)
        lock.setReason(kind, user);
    m_changed = lastKind == kind && lastUser == user ? changedDefault : true;
    // The lock stays held here although the scope has failed; the destructor gives it back.
    if (!m_accessed)
        return;
    m_failed = !surface->makeCurrent(m_changed);
}

GLContextScope::~GLContextScope()
{
    if (!m_surface)
        return;
    // Paired with a makeCurrent that succeeded, and done while the lock is still held so that no
    // other user gets in between.
    if (!m_failed)
        m_surface->endCurrent();
    if (m_locked)
        m_surface->gpuLock().unlock();
    if (m_accessed)
        m_surface->endAccess();
}

} // namespace coreplayer
