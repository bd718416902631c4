#pragma once

// The player's queue of URL requests, oldest first, linked through their
// next fields. A run takes the whole chain, so what is queued meanwhile
// waits for the next run; during a run the chain names the request after
// the one in hand.

namespace coreplayer {

class URLRequest;

class URLRequestChain {
public:
    using Same = bool (*)(const URLRequest&, const URLRequest&);

    URLRequestChain() = default;
    URLRequestChain(const URLRequestChain&) = delete;
    URLRequestChain& operator=(const URLRequestChain&) = delete;

    URLRequest* head() const { return m_head; }
    void append(URLRequest* request);
    // The first pending request that same() pairs with the new one gives it
    // its place and is deleted; false, nothing changed, when none does.
    bool replace(URLRequest* request, Same same);
    // The chain, emptied for the requests queued from now on.
    URLRequest* detach();

    URLRequest* current() const { return m_current; }
    void setCurrent(URLRequest* request) { m_current = request; }

private:
    URLRequest* m_head = nullptr;
    URLRequest* m_tail = nullptr;
    URLRequest* m_current = nullptr;
};

} // namespace coreplayer
