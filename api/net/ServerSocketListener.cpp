/*
 * Accepts connections on a thread of its own and passes each descriptor to the player thread as a
 * message. startListening starts the thread, which listens and then loops until m_stopping is set
 * or a stop is requested. Each descriptor has one holder at a time: the message, then the owner,
 * or it is closed.
 */
#include "api/net/ServerSocketListener.h"

#include <unistd.h>

#include "api/net/ServerSocketObject.h"
#include "player/core/player/NetworkASyncMessageImpl.h"
#include "player/net/socket/AcceptLoop.h"

namespace coreplayer::api {

namespace {

constexpr uint32_t kStopWaitMs = 2000;

// An accepted descriptor on its way to the player thread; closed when the
// task was cancelled meanwhile.
class AcceptedConnectionMessage final : public NetworkASyncMessageImpl {
public:
    explicit AcceptedConnectionMessage(int fd) : m_fd(fd) {}
    void deliver(PlayerAsyncTask& task) override
    {
        static_cast<ServerSocketListener&>(task).deliverAccepted(m_fd);
        // Given up after delivery, so that discard does not close a descriptor that now belongs to
        // the receiver.
        m_fd = -1;
    }
    void discard() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
        delete this;
    }

private:
    int m_fd;
};

} // namespace

ServerSocketListener::ServerSocketListener(PlayerAsyncTaskList& list, CorePlayer* player, ServerSocketObject* owner)
    : PlayerAsyncTask(list, player), m_owner(owner)
{
}

ServerSocketListener::~ServerSocketListener()
{
    m_stopping = true;
    m_socket.close();
    // Waits again after each timeout, because the thread uses this object's members until it ends.
    while (!m_thread.stopAndWait(kStopWaitMs)) {
    }
}

bool ServerSocketListener::isFinished() const
{
    // The thread holds a bare pointer to this task, so the task is not finished while it runs.
    return PlayerAsyncTask::isFinished() && !m_thread.isRunning();
}

void ServerSocketListener::onCancel()
{
    m_stopping = true;
    m_socket.close();
    if (ServerSocketObject* owner = m_owner) {
        // Cleared before the call, so the owner is told once at most.
        m_owner = nullptr;
        owner->listenerLost(this);
    }
}

bool ServerSocketListener::startListening(int32_t backlog)
{
    m_backlog = backlog;
    m_stopping = false;
    // True means only that the thread started; listen itself runs there, and its failure just ends
    // the thread.
    return m_thread.start(&ServerSocketListener::listenOnThread, this, host::TSafeThread::kRaisedPriority, nullptr,
                          nullptr);
}

void ServerSocketListener::listenOnThread(host::TSafeThread& thread, void* self)
{
    auto* listener = static_cast<ServerSocketListener*>(self);
    if (!listener->m_socket.listen(listener->m_backlog))
        return;
    runAcceptLoop(
        listener->m_socket, [&] { return listener->m_stopping.load() || thread.isStopRequested(); },
        [listener](int fd) { listener->post(new AcceptedConnectionMessage(fd)); });
}

void ServerSocketListener::deliverAccepted(int fd)
{
    if (!m_owner) {
        ::close(fd);
        return;
    }
    m_owner->deliverAccepted(fd);
}

} // namespace coreplayer::api
