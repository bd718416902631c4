#pragma once

// The transfer thread's side of a provider's web request: one libcurl
// transfer whose head, body, finish or failure it turns into messages for
// the thread that owns the transfer (the player's queue, or the caller of a
// synchronous transfer). It knows the provider only by its task id, so the
// provider may go at any time: it gives the adapter up without waiting, and
// the adapter deletes itself once the loader let its transfer go. Body bytes
// not yet taken are counted: past a bound the transfer is held, so that a
// player that cannot keep up is not sent the whole body at once.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/http/HttpTransfer.h"
#include "host/http/HttpTransferClient.h"

namespace coreplayer {
class CorePlayer;
class PlayerAsyncTaskList;
}

namespace vyr {

class SynchronousChannel;
class URLStreamProviderMessage;

class VYR_PlayerURLAdapter : private host::HttpTransferClient {
public:
    static constexpr size_t kHoldAtBytes = 4 * 1024 * 1024;
    static constexpr size_t kResumeAtBytes = 1024 * 1024;

    // channel: set for a synchronous transfer, whose messages go there.
    VYR_PlayerURLAdapter(coreplayer::CorePlayer* player, uint64_t taskId, uint32_t number,
                         const host::HttpTransferRequest& request, std::vector<uint8_t> body,
                         std::shared_ptr<SynchronousChannel> channel);
    VYR_PlayerURLAdapter(const VYR_PlayerURLAdapter&) = delete;
    VYR_PlayerURLAdapter& operator=(const VYR_PlayerURLAdapter&) = delete;

    // False when libcurl refused the request; the adapter still waits for release.
    bool start() { return m_transfer.start(); }
    // The provider lets go; nothing of the adapter is used afterwards.
    void release() { m_transfer.release(); }
    // The owner took body bytes of the transfer.
    void taken(size_t bytes);

    // The error code of a failed transfer: the platform's negative codes,
    // certificate failures -1201 (expired), -1202 (untrusted or another
    // host), -1203 (unknown root) and -1204 (not yet valid).
    static int32_t failureCode(CURLcode result, long certificateVerdict);

private:
    ~VYR_PlayerURLAdapter() override;

    size_t readBody(char* into, size_t capacity) override;
    bool rewindBody() override;
    void onConnected() override {}
    void onBodySent(uint64_t) override {}
    void onResponseHead(int32_t status, const std::string& fieldLines) override;
    bool onData(const char* bytes, size_t length) override;
    void onEnd(bool failed) override;
    void onReleased() override { delete this; }

    void post(URLStreamProviderMessage* message);

    coreplayer::PlayerAsyncTaskList& m_tasks;
    coreplayer::CorePlayer* m_player;
    uint64_t m_taskId;
    uint32_t m_number;
    std::vector<uint8_t> m_body;
    size_t m_bodyRead = 0;
    std::shared_ptr<SynchronousChannel> m_channel;
    std::mutex m_flowLock;
    size_t m_queuedBytes = 0;
    bool m_held = false;
    host::HttpTransfer m_transfer;
};

} // namespace vyr
