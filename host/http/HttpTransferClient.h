#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

// What a transfer tells the one who started it. Every call comes on the
// loader thread; none may remove the transfer it comes from.
class HttpTransferClient {
public:
    virtual ~HttpTransferClient() = default;

    // Up to capacity bytes of the request body; 0 when nothing is left.
    virtual size_t readBody(char* into, size_t capacity) = 0;
    // The body is read from its start again: the request goes again over a
    // new connection when a kept-alive one turned out closed. False when it
    // cannot be.
    virtual bool rewindBody() = 0;
    // The connection is made (and secured), the request about to go.
    virtual void onConnected() = 0;
    // Request body bytes written to the connection so far.
    virtual void onBodySent(uint64_t bytes) = 0;
    // The final response head, interim 1xx heads left out: its status and
    // its fields as lines of the name, ": ", the value and "\r\n".
    virtual void onResponseHead(int32_t status, const std::string& fieldLines) = 0;
    // Response body bytes. False holds the transfer until it is resumed,
    // when the same bytes come again.
    virtual bool onData(const char* bytes, size_t length) = 0;
    // The transfer is over; failed for any error of connection, TLS or protocol.
    virtual void onEnd(bool failed) = 0;
    // After HttpTransfer::release: the loader let the transfer go and calls
    // nothing of it again; the client may delete both now, on the loader thread.
    virtual void onReleased() {}
};

} // namespace host
