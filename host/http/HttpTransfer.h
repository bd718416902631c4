#pragma once

// One request over libcurl: http, https or ftp only, redirects never
// followed, TLS 1.2 at least, HTTP/1.1, the proxy of http_proxy except for
// no_proxy and loopback hosts, and the process's one cookie store.

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "host/http/HttpTransferClient.h"

namespace host {

struct HttpTransferRequest {
    std::string url;
    std::string method = "GET";
    // "Name: value" lines, sent in this order after the request line and Host.
    std::vector<std::string> headerLines;
    uint64_t bodyLength = 0;
    bool useCookies = true;
    // PEM authorities trusted beside the system's.
    std::string authorityFile;
    // The transfer fails when a wait for the peer (to connect, to answer, for
    // the next bytes) outlasts this while the client does not hold it; 0
    // waits as long as the peer does.
    uint32_t idleTimeoutMs = 0;
};

class HttpTransfer {
public:
    HttpTransfer(HttpTransferClient& client, const HttpTransferRequest& request);
    // Takes the transfer from the loader first: no client call follows.
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // Hands the transfer to the loader thread; false when libcurl refuses
    // the request (the URL or an option), and then nothing is called.
    bool start();
    // Lets a transfer held by onData go on.
    void resume();
    // Gives the transfer up without waiting for the loader, for an owner that
    // may not wait for it: the client's onReleased follows on the loader
    // thread, and no other call after it.
    void release();
    // libcurl's text for the last error, empty without one.
    const char* errorText() const { return m_errorText; }
    // How the transfer ended, and the peer certificate's verification result
    // (an X509_V_ERR_ value, 0 when it passed or was not asked); read them
    // in onEnd.
    CURLcode result() const { return m_result; }
    long certificateVerifyResult() const;

    // The loader thread's side.
    CURL* handle() const { return m_handle; }
    void finish(CURLcode result);
    void released();

private:
    bool configure(const HttpTransferRequest& request);
    bool configureBody(const HttpTransferRequest& request);
    bool configureProxy();
    // Whether the peer has been silent longer than the idle time-out.
    bool waitedTooLong(curl_off_t received, curl_off_t sent);
    void takeHeaderLine(const char* line, size_t length);

    static size_t onHeaderLine(char* line, size_t size, size_t count, void* self);
    static size_t onWrite(char* bytes, size_t size, size_t count, void* self);
    static size_t onRead(char* into, size_t size, size_t count, void* self);
    static int onSeek(void* self, curl_off_t offset, int origin);
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded);
    static int onConnected(void* self, char*, char*, int, int);

    HttpTransferClient& m_client;
    CURL* m_handle;
    curl_slist* m_headers = nullptr;
    bool m_configured = false;
    bool m_http = false;
    uint64_t m_bodySent = 0;
    int32_t m_headStatus = 0;
    std::string m_headLines;
    // The loader thread's measure of the peer's silence.
    std::chrono::milliseconds m_idleTimeout{0};
    std::chrono::steady_clock::time_point m_lastActivity;
    curl_off_t m_lastReceived = 0;
    curl_off_t m_lastSent = 0;
    bool m_held = false;
    CURLcode m_result = CURLE_OK;
    char m_errorText[CURL_ERROR_SIZE] = {};
};

} // namespace host
