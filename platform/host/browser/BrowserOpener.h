#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace host {

// Hands a URL to the system's browser. This machine has none for the
// runtime, so the requests are recorded for whoever asks.
class BrowserOpener {
public:
    virtual ~BrowserOpener() = default;
    // True when the system took the URL.
    virtual bool open(const char* url);
    std::vector<std::string> requests() const;

    static BrowserOpener& current();
    // An opener that outlives its use; null brings the process's own back.
    static void install(BrowserOpener* opener);

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_requests;
};

} // namespace host
