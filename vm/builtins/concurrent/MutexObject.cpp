/*
 * Gives back a dying wrapper's mutex one hold per unlock.
 */
#include "vm/builtins/concurrent/MutexObject.h"

namespace razuvez {

MutexObject::~MutexObject()
{
    if (WorkerMutex* mutex = m_mutex.get()) {
        while (mutex->ownedByCurrentThread())
            mutex->unlock();
    }
}

} // namespace razuvez
