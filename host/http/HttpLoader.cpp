/*
 * Runs transfers on one background thread around a libcurl multi handle. Other threads put a
 * pointer in a queue under m_lock and wake the loader; the loader thread empties the queues at the
 * start of a round, lets libcurl work, then reports what ended. m_running holds the transfers
 * taken from m_toAdd and not yet finished, removed or released, and remove() waits by it. onEnd
 * and onReleased are called with m_lock free, so that a client can call back into the loader from
 * them.
 */
#include "host/http/HttpLoader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/http/HttpTransfer.h"

namespace host {

namespace {

// A loader without libcurl could run nothing it is given.
template <typename Handle>
Handle* required(Handle* handle, const char* what)
{
    if (!handle) {
        std::fprintf(stderr, "libcurl: no %s\n", what);
        std::abort();
    }
    return handle;
}

void requireGlobalState()
{
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        std::fprintf(stderr, "libcurl: no global state\n");
        std::abort();
    }
}

// How long the loader sleeps when no transfer and no command wakes it.
constexpr int kIdlePollMs = 1000;

} // namespace

HttpLoader& HttpLoader::shared()
{
    static HttpLoader loader;
    return loader;
}

HttpLoader::HttpLoader()
{
    // libcurl's global state has to exist before the handles below are made.
    requireGlobalState();
    m_multi = required(curl_multi_init(), "a multi handle");
    m_cookies = required(curl_share_init(), "a cookie share");
    // Transfers attach to the share on the thread that constructs them, while the loader thread
    // may be using its cookies, so libcurl needs these lock functions. One recursive mutex serves
    // all kinds of shared data.
    curl_share_setopt(m_cookies, CURLSHOPT_LOCKFUNC, &HttpLoader::lockShare);
    curl_share_setopt(m_cookies, CURLSHOPT_UNLOCKFUNC, &HttpLoader::unlockShare);
    curl_share_setopt(m_cookies, CURLSHOPT_USERDATA, this);
    curl_share_setopt(m_cookies, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    // Started last, because run() uses m_multi from its first round.
    m_thread = std::thread([this] { run(); });
}

// Stops the thread first, so nothing else touches the multi handle when the last releases are
// answered here, on the destroying thread. Transfers still running get no onEnd.
HttpLoader::~HttpLoader()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
    }
    curl_multi_wakeup(m_multi);
    m_thread.join();
    std::vector<HttpTransfer*> released;
    takeReleases(released);
    for (HttpTransfer* transfer : released)
        transfer->released();
    curl_multi_cleanup(m_multi);
    curl_share_cleanup(m_cookies);
}

void HttpLoader::add(HttpTransfer* transfer)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_toAdd.push_back(transfer);
    }
    curl_multi_wakeup(m_multi);
}

// A transfer still queued, already finished or never added is not in m_running, so the call
// returns at once. This is also what lets a client delete its transfer in onReleased. A running
// one has to wait for the loader thread, which would wait for itself if it called this.
void HttpLoader::remove(HttpTransfer* transfer)
{
    std::unique_lock<std::mutex> hold(m_lock);
    const auto unstarted = std::find(m_toAdd.begin(), m_toAdd.end(), transfer);
    if (unstarted != m_toAdd.end())
        m_toAdd.erase(unstarted);
    m_toResume.erase(std::remove(m_toResume.begin(), m_toResume.end(), transfer), m_toResume.end());
    if (!m_running.count(transfer))
        return;
    m_toRemove.insert(transfer);
    curl_multi_wakeup(m_multi);
    // takeCommands clears m_toRemove between rounds, so a finish() under way has returned by then.
    // The test is repeated because a notice may be meant for another waiting thread.
    m_removed.wait(hold, [&] { return !m_toRemove.count(transfer); });
}

void HttpLoader::resume(HttpTransfer* transfer)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_toResume.push_back(transfer);
    }
    curl_multi_wakeup(m_multi);
}

void HttpLoader::release(HttpTransfer* transfer)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_toRelease.push_back(transfer);
    }
    curl_multi_wakeup(m_multi);
}

// A released transfer leaves every list; the multi handle lets it go on the
// loader thread, or at the end with the loader.
void HttpLoader::takeReleases(std::vector<HttpTransfer*>& released)
{
    std::lock_guard<std::mutex> hold(m_lock);
    for (HttpTransfer* transfer : m_toRelease) {
        m_toAdd.erase(std::remove(m_toAdd.begin(), m_toAdd.end(), transfer), m_toAdd.end());
        m_toResume.erase(std::remove(m_toResume.begin(), m_toResume.end(), transfer), m_toResume.end());
        if (m_running.erase(transfer))
            curl_multi_remove_handle(m_multi, transfer->handle());
    }
    // The caller passes an empty list, so the swap also empties the queue.
    released.swap(m_toRelease);
}

void HttpLoader::run()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (m_stopping)
                return;
        }
        // Commands go before perform: a new transfer starts in this same round, and a removed one
        // is out before libcurl could call it again.
        takeCommands();
        int running = 0;
        curl_multi_perform(m_multi, &running);
        finishDone();
        // A wakeup sent before the poll begins makes it return at once, so a command queued just
        // after takeCommands does not wait out the 1000 ms.
        curl_multi_poll(m_multi, nullptr, 0, kIdlePollMs, nullptr);
    }
}

void HttpLoader::takeCommands()
{
    std::vector<HttpTransfer*> resumed;
    std::vector<HttpTransfer*> refused;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (HttpTransfer* transfer : m_toAdd) {
            // Entered even if libcurl then refuses the handle, so that a remove() from another
            // thread waits until the refusal has been reported.
            m_running.insert(transfer);
            if (curl_multi_add_handle(m_multi, transfer->handle()) != CURLM_OK)
                refused.push_back(transfer);
        }
        m_toAdd.clear();
        for (HttpTransfer* transfer : m_toRemove) {
            if (m_running.erase(transfer))
                curl_multi_remove_handle(m_multi, transfer->handle());
        }
        m_toRemove.clear();
        resumed.swap(m_toResume);
    }
    m_removed.notify_all();
    for (HttpTransfer* transfer : refused)
        finish(transfer, CURLE_FAILED_INIT);
    // The client may delete the transfer, whose destructor takes the lock.
    std::vector<HttpTransfer*> released;
    takeReleases(released);
    for (HttpTransfer* transfer : released)
        transfer->released();
    // A resumed transfer may deliver at once: no lock is held meanwhile.
    for (HttpTransfer* transfer : resumed) {
        // A transfer released above may be deleted by now. The lookup compares only the pointer,
        // and takeReleases has already erased it from m_running, so it is skipped untouched.
        if (m_running.count(transfer))
            curl_easy_pause(transfer->handle(), CURLPAUSE_CONT);
    }
}

void HttpLoader::finishDone()
{
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        // Handle and result are copied out first, because the message does not survive
        // curl_multi_remove_handle.
        CURL* handle = message->easy_handle;
        const CURLcode result = message->data.result;
        HttpTransfer* transfer = nullptr;
        curl_easy_getinfo(handle, CURLINFO_PRIVATE, &transfer);
        curl_multi_remove_handle(m_multi, handle);
        finish(transfer, result);
    }
}

// Until the transfer leaves m_running, its owner's remove waits for this.
void HttpLoader::finish(HttpTransfer* transfer, CURLcode result)
{
    // Runs without m_lock, which is not recursive: a client that calls resume or release from
    // onEnd would otherwise deadlock.
    transfer->finish(result);
    std::lock_guard<std::mutex> hold(m_lock);
    m_running.erase(transfer);
}

void HttpLoader::lockShare(CURL*, curl_lock_data, curl_lock_access, void* self)
{
    static_cast<HttpLoader*>(self)->m_shareLock.lock();
}

void HttpLoader::unlockShare(CURL*, curl_lock_data, void* self)
{
    static_cast<HttpLoader*>(self)->m_shareLock.unlock();
}

} // namespace host
