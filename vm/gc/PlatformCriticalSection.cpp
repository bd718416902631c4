#include "vm/gc/PlatformCriticalSection.h"

#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapEntryFrame.h"
#include "vm/platform/PlatformOutput.h"
#include "vm/platform/PlatformThreads.h"

namespace TVgc {

namespace {

HeapEntryFrame* currentHeapFrame()
{
    GCHeap* heap = GCHeap::instance();
    return heap ? heap->currentFrame() : nullptr;
}

} // namespace

PlatformCriticalSection::~PlatformCriticalSection()
{
    while (dropHold()) {
    }
}

void PlatformCriticalSection::unwind()
{
    while (dropHold())
        unlock();
}

int PlatformCriticalSection::init()
{
    const int error = createRecursiveMutex(&m_mutex);
    m_initialized = error == 0;
    return error;
}

void PlatformCriticalSection::destroy()
{
    if (m_initialized && tryLockMutex(&m_mutex)) {
        unlockMutex(&m_mutex);
        if (!destroyMutex(&m_mutex))
            logMessage("a critical section could not be destroyed\n");
    }
    m_initialized = false;
}

bool PlatformCriticalSection::dropHold()
{
    if (m_holdCount == 0)
        return false;
    HeapEntryFrame* frame = currentHeapFrame();
    if (!frame)
        return false;
    if (--m_holdCount == 0)
        frame->forgetLock(this);
    return true;
}

void enterCriticalSection(PlatformCriticalSection& section)
{
    section.lock();
    HeapEntryFrame* frame = currentHeapFrame();
    if (!frame)
        return;
    if (section.m_holdCount == 0)
        frame->trackLock(&section);
    ++section.m_holdCount;
}

void leaveCriticalSection(PlatformCriticalSection& section)
{
    section.dropHold();
}

} // namespace TVgc
