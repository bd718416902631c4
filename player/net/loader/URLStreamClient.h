#pragma once

// The consumer half of a URL transfer: every stream reports through it, on
// the player's thread. One transfer gives setExpectedLength and
// passResponseHeaders when the head arrives, streamOpened, receive per
// block, then exactly one of close or fail; redirect may come before the
// head, prohibited instead of all of it when the sandbox refuses the URL.

#include <cstdint>

namespace coreplayer {

class LoadTarget;

class URLStreamClient {
public:
    virtual ~URLStreamClient() = default;

    // The opener starts the transfer through its client; false when it
    // could not start.
    virtual bool startStream() = 0;
    virtual void createTarget() = 0;
    virtual void prohibited(const char* text) = 0;
    // Null while there is none.
    virtual LoadTarget* target() = 0;
    virtual bool targetsLevelZero() = 0;
    virtual bool streamOpened() = 0;
    virtual void passResponseHeaders() = 0;
    virtual void setExpectedLength(int32_t total) = 0;
    // True follows the redirect.
    virtual bool redirect(const char* url) = 0;
    virtual void receive(const uint8_t* bytes, int32_t length) = 0;
    virtual void close() = 0;
    virtual void fail() = 0;
    // The stream lets its client go: what the client keeps of the opener goes.
    virtual void detach() = 0;
};

} // namespace coreplayer
