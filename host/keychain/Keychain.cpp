/*
 * Hands out the installed keychain, or else one process-wide SQLite keychain; the pointer is
 * atomic, so installing and reading may happen on different threads.
 */
#include "host/keychain/Keychain.h"

#include <atomic>

#include "host/keychain/SqliteKeychain.h"

namespace host {

namespace {

std::atomic<Keychain*> g_installed{nullptr};

} // namespace

Keychain& Keychain::current()
{
    static SqliteKeychain processKeychain;
    Keychain* installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : processKeychain;
}

void Keychain::install(Keychain* keychain)
{
    g_installed.store(keychain, std::memory_order_release);
}

} // namespace host
