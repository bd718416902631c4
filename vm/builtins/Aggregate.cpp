#include "vm/builtins/Aggregate.h"

#include "vm/builtins/Isolate.h"
#include "vm/core/VmCore.h"

namespace razuvez {

namespace {

bool marksInterrupted(int32_t oldState, int32_t newState)
{
    switch (newState) {
    case Isolate::kFinishing:
        return oldState != Isolate::kFinishing;
    case Isolate::kTerminated:
    case Isolate::kException:
        return true;
    default:
        return false;
    }
}

} // namespace

int32_t Aggregate::isolateState(Isolate* isolate)
{
    TVgc::RecursiveMonitor::Locker locked(m_stateLock);
    return isolate->m_state;
}

void Aggregate::setIsolateState(Isolate* isolate, int32_t state)
{
    TVgc::RecursiveMonitor::Locker locked(m_stateLock);
    const int32_t old = isolate->m_state;
    isolate->m_state = state;
    if (marksInterrupted(old, state))
        isolate->m_interrupted.store(true, std::memory_order_release);
    if (state == Isolate::kFailed)
        isolate->m_failed.store(true, std::memory_order_release);
}

bool Aggregate::changeIsolateState(Isolate* isolate, int32_t from, int32_t to)
{
    TVgc::RecursiveMonitor::Locker locked(m_stateLock);
    if (isolate->m_state != from)
        return false;
    setIsolateState(isolate, to);
    return true;
}

void Aggregate::attachCore(VmCore* core, Isolate* isolate)
{
    TVgc::RecursiveMonitor::Locker locked(m_stateLock);
    isolate->m_core = core;
    core->setIsolate(isolate);
}

} // namespace razuvez
