/*
 * Records non-empty URLs under a lock, in order and with duplicates kept; the base implementation
 * opens nothing. Callers reach the installed opener through current, or the process's own when
 * none is installed.
 */
#include "platform/host/browser/BrowserOpener.h"

#include <atomic>

namespace host {

namespace {
BrowserOpener g_processOpener;
std::atomic<BrowserOpener*> g_installed{nullptr};
}

bool BrowserOpener::open(const char* url)
{
    if (!url || !*url)
        return false;
    std::lock_guard<std::mutex> hold(m_lock);
    m_requests.emplace_back(url);
    return true;
}

std::vector<std::string> BrowserOpener::requests() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Returns a copy, so the caller can read it after the lock is released.
    return m_requests;
}

BrowserOpener& BrowserOpener::current()
{
    BrowserOpener* opener = g_installed.load(std::memory_order_acquire);
    return opener ? *opener : g_processOpener;
}

void BrowserOpener::install(BrowserOpener* opener)
{
    g_installed.store(opener, std::memory_order_release);
}

} // namespace host
