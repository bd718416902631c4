#pragma once

// The loader thread's side of a platform stream: one libcurl transfer whose
// head, body and end it posts to the stream's player as messages. It knows
// the stream only by its task id, so the stream may go at any time: it gives
// the transfer up without waiting, and the transfer deletes itself once the
// loader let it go. Body bytes the player has not taken yet are counted: past
// a bound the transfer is held, so that a player that cannot keep up (a
// modal section, a slow frame) does not have the whole body queued for it.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "host/http/HttpTransfer.h"
#include "host/http/HttpTransferClient.h"

namespace coreplayer {

class CorePlayer;
class PlayerAsyncTaskList;

class UrlTransfer : private host::HttpTransferClient {
public:
    UrlTransfer(CorePlayer* player, uint64_t taskId, uint32_t number, const host::HttpTransferRequest& request,
                std::vector<uint8_t> body);
    // Queued body bytes past which the transfer is held, and below which a
    // held one goes on.
    static constexpr size_t kHoldAtBytes = 4 * 1024 * 1024;
    static constexpr size_t kResumeAtBytes = 1024 * 1024;

    UrlTransfer(const UrlTransfer&) = delete;
    UrlTransfer& operator=(const UrlTransfer&) = delete;

    // False when libcurl refused the request; the transfer then still waits
    // for release.
    bool start() { return m_transfer.start(); }
    // The owner lets go; nothing of it is used afterwards.
    void release() { m_transfer.release(); }
    // The player took body bytes of the transfer; on the player's thread.
    void taken(size_t bytes);
    // Whether the transfer waits for the player to take what it queued.
    bool held();

private:
    ~UrlTransfer() override;

    size_t readBody(char* into, size_t capacity) override;
    bool rewindBody() override;
    void onConnected() override {}
    void onBodySent(uint64_t) override {}
    void onResponseHead(int32_t status, const std::string& fieldLines) override;
    bool onData(const char* bytes, size_t length) override;
    void onEnd(bool failed) override;
    void onReleased() override { delete this; }

    void post(class UrlStreamMessage* message);

    PlayerAsyncTaskList& m_tasks;
    CorePlayer* m_player;
    uint64_t m_taskId;
    uint32_t m_number;
    std::vector<uint8_t> m_body;
    size_t m_bodyRead = 0;
    std::mutex m_flowLock;
    size_t m_queuedBytes = 0;
    bool m_held = false;
    host::HttpTransfer m_transfer;
};

} // namespace coreplayer
