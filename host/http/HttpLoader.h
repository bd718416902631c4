#pragma once

// The thread that runs every transfer of the process through one libcurl
// multi handle, and the one cookie store the transfers share.

#include <curl/curl.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace host {

class HttpTransfer;

class HttpLoader {
public:
    static HttpLoader& shared();
    ~HttpLoader();

    CURLSH* cookieShare() const { return m_cookies; }

    void add(HttpTransfer* transfer);
    // Returns once the loader let the transfer go: no call of it follows.
    // Never from the loader thread.
    void remove(HttpTransfer* transfer);
    void resume(HttpTransfer* transfer);
    // Takes the transfer off without waiting; its client hears onReleased
    // from the loader thread once nothing else of it will be called.
    void release(HttpTransfer* transfer);

private:
    HttpLoader();
    void run();
    void takeCommands();
    void finishDone();
    void finish(HttpTransfer* transfer, CURLcode result);
    void takeReleases(std::vector<HttpTransfer*>& released);

    static void lockShare(CURL*, curl_lock_data, curl_lock_access, void* self);
    static void unlockShare(CURL*, curl_lock_data, void* self);

    CURLM* m_multi;
    CURLSH* m_cookies;
    std::recursive_mutex m_shareLock;

    std::mutex m_lock;
    std::condition_variable m_removed;
    std::vector<HttpTransfer*> m_toAdd;
    std::vector<HttpTransfer*> m_toResume;
    std::set<HttpTransfer*> m_toRemove;
    std::vector<HttpTransfer*> m_toRelease;
    bool m_stopping = false;

    // Changed by the loader thread only, under m_lock.
    std::set<HttpTransfer*> m_running;
    std::thread m_thread;
};

} // namespace host
