#include "vm/builtins/Isolate.h"

#include <csetjmp>
#include <cstring>

#include "vm/builtins/Aggregate.h"
#include "vm/builtins/concurrent/ChannelItem.h"
#include "vm/builtins/concurrent/WaitNotifyMonitor.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/gc/FixedMalloc.h"

namespace razuvez {

Isolate::Isolate(int32_t id, int32_t parentId, Aggregate* aggregate)
    : m_id(id), m_parentId(parentId), m_aggregate(aggregate)
{
}

Isolate::~Isolate()
{
    TVgc::FixedMalloc::instance()->free(m_code);
    m_aggregate->forgetThread(this);
}

void Isolate::destroy() { delete this; }

bool Isolate::isPrimordial() const { return m_id == m_aggregate->primordialId(); }

bool Isolate::hasEnded() { return m_aggregate->isolateState(this) > kFinishing; }

bool Isolate::setCode(const uint8_t* bytes, uint32_t length)
{
    auto* copy = static_cast<uint8_t*>(TVgc::FixedMalloc::instance()->alloc(length ? length : 1,
                                                                             TVgc::FixedMalloc::kCanFail));
    if (!copy)
        return false;
    if (length)
        std::memcpy(copy, bytes, length);
    TVgc::FixedMalloc::instance()->free(m_code);
    m_code = copy;
    m_codeLength = length;
    return true;
}

void Isolate::runThreadBody()
{
    if (isInterrupted() || !m_aggregate->changeIsolateState(this, kCanStart, kStarting)) {
        m_aggregate->setIsolateState(this, kTerminated);
        return;
    }
    runCode();
}

void Isolate::stopAndWake()
{
    {
        TVgc::RecursiveMonitor::Locker locked(m_propertyLock);
        m_sharedProperties.clear();
    }
    wakeFromWait();
}

ChannelItem* Isolate::makeChannelItem(Toplevel* toplevel, Atom value) { return ChannelItem::make(toplevel, value); }

void Isolate::setSharedProperty(const char* key, uint32_t length, ChannelItem* item)
{
    TVgc::RecursiveMonitor::Locker locked(m_propertyLock);
    m_sharedProperties.set(key, length, item);
}

Atom Isolate::getSharedProperty(const char* key, uint32_t length, Toplevel* toplevel)
{
    ChannelItem* item = nullptr;
    {
        TVgc::RecursiveMonitor::Locker locked(m_propertyLock);
        item = m_sharedProperties.acquire(key, length);
    }
    if (!item)
        return undefinedAtom;
    // Read outside the lock: reading runs script (constructors,
    // readExternal), which may block on a Mutex whose holder waits for
    // this very lock. The item is counted, so a concurrent set that replaces
    // it leaves this read its bytes.
    VmCore* core = toplevel->core();
    TryFrame frame;
    frame.enter(core);
    frame.setKind(TryFrame::kTransparent);
    if (setjmp(frame.jmpbuf()) == 0) {
        const Atom value = item->materialize(toplevel);
        frame.leave();
        item->release();
        return value;
    }
    ExceptionRecord* raised = core->currentException();
    frame.resumeInCatch();
    item->release();
    core->raiseException(raised);
}

bool Isolate::isBlocked()
{
    TVgc::RecursiveMonitor::Locker interruptLock(m_interruptLock);
    return m_blockedOn != nullptr;
}

void Isolate::wakeFromWait()
{
    TVgc::RecursiveMonitor::Locker interruptLock(m_interruptLock);
    if (m_blockedOn) {
        TVgc::RecursiveMonitor::Locker monitorLock(*m_blockedOn);
        m_blockedOn->wakeForInterruption();
    }
}

void Isolate::markInterrupted()
{
    TVgc::RecursiveMonitor::Locker interruptLock(m_interruptLock);
    if (m_blockedOn) {
        TVgc::RecursiveMonitor::Locker monitorLock(*m_blockedOn);
        m_interrupted.store(true, std::memory_order_release);
    } else {
        m_interrupted.store(true, std::memory_order_release);
    }
}

} // namespace razuvez
