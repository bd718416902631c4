#pragma once

// The platform's URL stream: web and ftp URLs through a libcurl transfer on
// the loader thread, local files read whole; whatever the transfer brings
// reaches the client on the player's thread, as network messages of the
// stream's task. libcurl follows no redirect: the stream asks the redirect
// rules and starts the next transfer itself. The opener's time-out bounds
// every wait for the peer, not the whole transfer.

#include <cstdint>
#include <string>
#include <vector>

#include "player/net/loader/URLStream.h"

namespace coreplayer {

class UrlStreamMessage;
class UrlTransfer;

class PlatformUrlStream : public URLStream {
public:
    // Redirects one request follows before it fails.
    static constexpr int32_t kMaxRedirects = 20;
    // Blocks a local file is handed over in.
    static constexpr size_t kFileBlockBytes = 64 * 1024;

    PlatformUrlStream(CorePlayer* player, URLStreamClient* client);
    ~PlatformUrlStream() override;

    bool start() override;
    void onCancel() override { dropTransfer(); }

    // A message of the stream's transfer, on the player's thread.
    void take(const UrlStreamMessage& message);
    // The transfer waits until the player took more of what it queued.
    bool transferHeld() const;

protected:
    void followRedirect() override;

private:
    bool startTransfer();
    bool startFileRead();
    void dropTransfer();
    void postToSelf(UrlStreamMessage* message);
    std::vector<std::string> requestHeaderLines() const;
    bool sendsBody() const;
    // The opener's time-out: how long the transfer may wait for the peer.
    uint32_t idleTimeoutMs() const;

    void takeHead(int32_t status, const std::string& fieldLines);
    void takeData(const std::string& bytes);
    void takeEnd(bool failed);
    void deliverEmptyHead();
    // True when the answer was a redirect the stream dealt with.
    bool handleRedirect(int32_t status, const HttpHeaders& headers);

    UrlTransfer* m_transfer = nullptr;
    // Numbers the transfers of the stream; messages of an older one are dropped.
    uint32_t m_transferNumber = 0;
    int32_t m_redirects = 0;
    bool m_headDelivered = false;
};

} // namespace coreplayer
