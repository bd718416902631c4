#pragma once

// What the network library hands the player's network context with a URL
// it wants authorised: told an answer the context gives at once, or the
// decision of a policy check later. Counted: the network library and every
// check that waits for it hold a reference, and the last release deletes it.

#include <cstdint>

namespace coreplayer {

class NetAuthorization {
public:
    NetAuthorization() = default;
    NetAuthorization(const NetAuthorization&) = delete;
    NetAuthorization& operator=(const NetAuthorization&) = delete;

    void retain() { ++m_references; }
    void release()
    {
        if (--m_references == 0)
            delete this;
    }

    // The context's answer without a check.
    virtual void answer(bool allowed) = 0;
    // The answer of a check that had to wait.
    virtual void decide(bool allowed) = 0;

protected:
    virtual ~NetAuthorization() = default;

private:
    int32_t m_references = 1;
};

} // namespace coreplayer
