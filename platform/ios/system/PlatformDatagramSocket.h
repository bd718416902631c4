#pragma once

// The device's datagram socket task: a non-blocking UDP descriptor and a
// raised-priority thread that receives on it in waits of 100 ms, posting
// each non-empty datagram to the player, where it reaches the owner. The
// datagrams posted and not yet delivered are bounded: past the limit the
// thread drops what arrives, so a peer that floods cannot grow the queue
// without end.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "host/thread/TSafeThread.h"
#include "player/core/player/DatagramTransport.h"
#include "player/core/player/PlayerAsyncTask.h"

namespace vyr {

class PlatformDatagramSocket final : public coreplayer::PlayerAsyncTask, public coreplayer::DatagramTransport {
public:
    static constexpr int32_t kThreadKind = 113;
    static constexpr int32_t kReceiveBytes = 65536;
    static constexpr int32_t kReceiveWaitMs = 100;
    static constexpr uint32_t kStopWaitMs = 2000;

    // Never null: the task joins the player's list at once.
    static PlatformDatagramSocket* create(coreplayer::CorePlayer& player, uint32_t pendingLimitBytes);
    // Tells an owner still set that its transport goes.
    ~PlatformDatagramSocket() override;

    // ---- DatagramTransport ----
    void setOwner(coreplayer::DatagramTransportOwner* owner) override { m_owner = owner; }
    bool bind(const addrinfo* list) override;
    bool connect(const addrinfo* list) override;
    int32_t send(const uint8_t* data, int32_t length, const addrinfo* list) override;
    void startReceiving() override;
    bool receiving() const override { return m_thread.isRunning(); }
    void postError(int32_t errorId) override;
    void release() override;
    bool localAddress(std::string& text, int32_t& port, int32_t& family) const override;
    bool remoteAddress(std::string& text, int32_t& port) const override;
    int descriptor() const override { return m_descriptor.load(); }

    // ---- PlayerAsyncTask ----
    // Not freed while the thread may still post.
    bool isFinished() const override { return PlayerAsyncTask::isFinished() && !m_thread.isRunning(); }
    void onPlayerGone() override;

    coreplayer::DatagramTransportOwner* transportOwner() const { return m_owner; }
    // Bytes of the datagrams posted and not yet delivered or dropped.
    int64_t pendingBytes() const { return m_pending->load(); }

private:
    class Received;
    class Failed;

    PlatformDatagramSocket(coreplayer::CorePlayer& player, uint32_t pendingLimitBytes);

    static void receiveLoop(host::TSafeThread& thread, void* self);
    // Waits for a datagram; its length, or -1 after the wait ran out or failed.
    int32_t receiveFrom(uint8_t* buffer, int32_t size, coreplayer::DatagramEnds& ends) const;
    // False while the thread has not ended; the descriptor stays for it then.
    bool stop();

    coreplayer::PlayerAsyncTaskList& m_tasks;
    host::TSafeThread m_thread{kThreadKind};
    coreplayer::DatagramTransportOwner* m_owner = nullptr;
    std::atomic<int> m_descriptor{-1};
    const uint32_t m_pendingLimit;
    // Shared with the messages in flight, which may outlive the task.
    std::shared_ptr<std::atomic<int64_t>> m_pending = std::make_shared<std::atomic<int64_t>>(0);
};

} // namespace vyr
