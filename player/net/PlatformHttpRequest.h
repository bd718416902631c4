#pragma once

// The player's own HTTP/1.1 client, for the work that needs the request in
// hand: an upload's body streamed from memory, the tunnelled streaming
// protocol's posts and polled reads. One worker thread uses a request at a
// time; close may come from another thread and ends an operation in
// progress. The transfer runs on the platform's loader thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/http/HttpTransfer.h"

namespace coreplayer {

class CorePlayer;

class PlatformHttpRequest : private host::HttpTransferClient {
public:
    static constexpr const char* kUserAgent =
        "Mozilla/5.0 (iOS; U; en) AppleWebKit/533.19.4 (KHTML, like Gecko) KelvaneVYR/27.0";
    static constexpr const char* kVersionHeader = "27,0,0,129";
    // A read gives up after this long without data.
    static constexpr int32_t kReadTimeoutMs = 10000;
    // How often a waiting read or post looks again, unless woken sooner.
    static constexpr int32_t kWaitStepMs = 20;

    // The owner's timer measures the time-outs; without one, the platform's.
    explicit PlatformHttpRequest(CorePlayer* owner);
    ~PlatformHttpRequest() override;
    PlatformHttpRequest(const PlatformHttpRequest&) = delete;
    PlatformHttpRequest& operator=(const PlatformHttpRequest&) = delete;

    void close();
    bool setServer(const char* host, int32_t port, bool secure);
    void setUseCookies(bool useCookies) { m_useCookies = useCookies; }
    void setUserAgent(const char* userAgent) { m_userAgent = userAgent ? userAgent : ""; }
    // PEM authorities trusted beside the system's.
    void setAuthorityFile(const char* path) { m_authorityFile = path ? path : ""; }

    // headerText: a Content-Type value on its first line, then header lines.
    bool createRequest(const char* path, const char* headerText, uint64_t bodyLength, const char* method);
    bool buildRequest(const char* url, const char* headerText, uint64_t bodyLength, const char* method);
    // Within the body length the request was created with.
    void appendBody(const void* bytes, uint64_t length);
    // 0 when the request went off; 1 (and closed) when it could not.
    int32_t sendStreamed();
    // Body bytes written to the connection so far.
    uint64_t bytesWritten() const;
    bool postSync(const char* host, const char* path, int32_t port, const void* body, uint64_t bodyLength,
                  bool secure, const char* contentType);
    // Bytes read, or -1 at the end, on an error, after the time-out or on close.
    int32_t read(void* buffer, int32_t maximum);

    // 0 before a response, -1 after an error.
    int32_t status() const;
    std::string responseHeaders() const;
    std::string location() const;
    std::string responseBody() const;
    // A streamed request's response is complete, or failed.
    bool streamEnded() const;

private:
    enum class Mode { kStreamed, kSynchronous };

    bool startTransfer(const std::string& url, std::vector<std::string> headerLines, const char* method, Mode mode);
    void dropTransfer();
    bool waitUntilOpen();
    bool isOpenLocked() const;
    int32_t takeReceived(std::unique_lock<std::mutex>& state, void* buffer, int32_t maximum);
    std::vector<std::string> requestHeaderLines(const char* headerText, uint64_t bodyLength) const;
    int32_t nowMs() const;

    size_t readBody(char* into, size_t capacity) override;
    bool rewindBody() override;
    void onConnected() override;
    void onBodySent(uint64_t bytes) override;
    void onResponseHead(int32_t status, const std::string& fieldLines) override;
    bool onData(const char* bytes, size_t length) override;
    void onEnd(bool failed) override;

    CorePlayer* m_owner;
    std::string m_host;
    int32_t m_port = 0;
    bool m_secure = false;
    bool m_useCookies = true;
    std::string m_userAgent = kUserAgent;
    std::string m_authorityFile;

    // The request as built, until it is sent.
    std::string m_url;
    std::vector<std::string> m_headerLines;
    std::string m_method;
    bool m_built = false;
    std::vector<char> m_body;
    uint64_t m_bodyLength = 0;
    uint64_t m_bodyRead = 0; // the loader thread's

    std::atomic<bool> m_closing{false};
    // Held by each operation, so that close waits for the one in progress.
    std::mutex m_gate;

    mutable std::mutex m_state;
    std::condition_variable m_changed;
    std::unique_ptr<host::HttpTransfer> m_transfer;
    Mode m_mode = Mode::kStreamed;
    int32_t m_status = 0;
    std::string m_responseHeaders;
    std::string m_location;
    std::string m_responseBody;
    std::string m_received;
    size_t m_receivedTaken = 0;
    bool m_held = false;
    bool m_connected = false;
    bool m_headSeen = false;
    bool m_ended = false;
    uint64_t m_bodySent = 0;
};

} // namespace coreplayer
