#pragma once

// The task of a listening server socket: the bound socket, the thread that
// accepts on it, and the server socket it hands each accepted connection
// to on the player thread. The owner goes before the task when it closes;
// a task the player cancels first tells its owner it lost its listener.

#include <atomic>
#include <cstdint>

#include "host/thread/TSafeThread.h"
#include "player/core/player/PlayerAsyncTask.h"
#include "player/net/socket/ListeningSocket.h"

namespace coreplayer::api {

class ServerSocketObject;

class ServerSocketListener final : public PlayerAsyncTask {
public:
    static constexpr int32_t kThreadKind = 113;

    ServerSocketListener(PlayerAsyncTaskList& list, CorePlayer* player, ServerSocketObject* owner);
    // Waits for the accepting thread, which ends within its wait.
    ~ServerSocketListener() override;

    bool isFinished() const override;
    void onCancel() override;

    ListeningSocket& socket() { return m_socket; }
    void clearOwner() { m_owner = nullptr; }
    // listen with the backlog, then accept on the thread; false when it
    // did not start.
    bool startListening(int32_t backlog);
    // On the player thread: the accepted descriptor reaches the owner, or
    // is closed when there is none.
    void deliverAccepted(int fd);

private:
    static void listenOnThread(host::TSafeThread& thread, void* self);

    // First, so that it outlives every member its thread touches.
    host::TSafeThread m_thread{kThreadKind};
    ListeningSocket m_socket;
    ServerSocketObject* m_owner;
    int32_t m_backlog = 0;
    std::atomic<bool> m_stopping{false};
};

} // namespace coreplayer::api
