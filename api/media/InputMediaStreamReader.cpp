#include "api/media/InputMediaStreamReader.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "api/events/EventRaising.h"
#include "api/events/ScriptObjectHold.h"
#include "api/media/InputMediaStreamObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/NetworkASyncMessageImpl.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerAsyncTaskList.h"
#include "player/core/util/ScopedLock.h"
#include "player/media/picked/MediaBufferSource.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

// Carries nothing: the delivery reads the reader's state when it runs.
class MediaStreamUpdate final : public NetworkASyncMessageImpl {
public:
    void deliver(PlayerAsyncTask& task) override { static_cast<InputMediaStreamReader&>(task).deliver(); }
};

} // namespace

// What one delivery dispatches, in this order.
struct InputMediaStreamReader::Outcome {
    bool error = false;
    bool progress = false;
    bool complete = false;
    bool close = false;
    uint32_t loaded = 0;
    uint32_t total = 0;
};

InputMediaStreamReader::InputMediaStreamReader(CorePlayer* player, InputMediaStreamObject* owner,
                                               std::unique_ptr<MediaBufferSource> source)
    : PlayerAsyncTask(player->globals()->asyncTasks(), player), m_tasks(player->globals()->asyncTasks()),
      m_toplevel(owner->toplevel()), m_owner(owner), m_source(std::move(source))
{
    m_total = m_source ? m_source->availableSize() : 0;
}

InputMediaStreamReader::~InputMediaStreamReader()
{
    // The task list goes before the script object can (the player's
    // teardown): the object forgets the reader.
    if (m_owner)
        m_owner->forgetReader(this);
    m_hold.reset();
    // Deleted with its thread running only when the whole task list goes:
    // the loader stops at its next round.
    ScopedLock hold(m_lock);
    m_closeRequested = true;
    m_lock.notifyAll();
}

void InputMediaStreamReader::setRunning(bool on)
{
    // A task whose thread runs is not the list's to delete.
    ScopedLock hold(m_tasks.lock());
    setRegistered(!on);
}

// ---- The player's side --------------------------------------------------------------------

void InputMediaStreamReader::open()
{
    bool start = false;
    {
        ScopedLock hold(m_lock);
        if (!m_idle || !m_owner)
            return;
        m_idle = false;
        m_closeRequested = false;
        if (!m_loaderStarted && !m_looping) {
            // What the last session left unreported belongs to it.
            m_loaded = m_consumed = 0;
            m_progressPending = m_completePending = m_closed = false;
            m_loaderStarted = true;
            m_loaderFinished = false;
            m_looping = true;
            start = true;
        }
        keepAlive();
    }
    if (!start)
        return;
    // The previous loader's thread has left its loop and is ending.
    m_thread.stopAndWait(host::TSafeThread::kDestroyStopWaitMs);
    setRunning(true);
    if (!m_thread.start(&InputMediaStreamReader::threadMain, this, 0, nullptr, nullptr)) {
        setRunning(false);
        ScopedLock hold(m_lock);
        m_looping = false;
        m_loaderStarted = false;
        m_errorPending = true;
        postUpdate();
    }
    sendDueUpdate();
}

void InputMediaStreamReader::close()
{
    ScopedLock hold(m_lock);
    if (m_idle)
        return;
    m_closeRequested = true;
    m_lock.notifyAll();
    keepAlive();
    m_idle = true;
}

void InputMediaStreamReader::detach()
{
    {
        ScopedLock hold(m_lock);
        m_owner = nullptr;
        m_closeRequested = true;
        m_lock.notifyAll();
        m_hold.reset();
    }
    cancel();
}

bool InputMediaStreamReader::sourceLoaded() const
{
    return m_source && m_source->isLoaded();
}

uint32_t InputMediaStreamReader::loaded()
{
    ScopedLock hold(m_lock);
    return m_loaded;
}

uint32_t InputMediaStreamReader::total()
{
    ScopedLock hold(m_lock);
    return m_total;
}

int32_t InputMediaStreamReader::loaderWaits()
{
    ScopedLock hold(m_lock);
    return m_waits;
}

bool InputMediaStreamReader::idle()
{
    ScopedLock hold(m_lock);
    return m_idle;
}

uint32_t InputMediaStreamReader::available()
{
    ScopedLock hold(m_lock);
    return m_loaded - m_consumed;
}

void InputMediaStreamReader::read(void* destination, uint32_t count)
{
    bool read = false;
    {
        ScopedLock hold(m_lock);
        if (m_loaded - m_consumed >= count && m_source->read(destination, count, m_consumed)) {
            m_consumed += count;
            read = true;
        }
    }
    // Raised once the lock is let go: the error leaves by a long jump.
    if (!read)
        throwEOFError();
}

void InputMediaStreamReader::keepAlive()
{
    const bool hold = m_owner && (m_closeRequested || m_loaderStarted || m_updatePosted);
    if (hold && !m_hold)
        m_hold = std::make_unique<ScriptObjectHold>(m_owner);
    else if (!hold)
        m_hold.reset();
}

void InputMediaStreamReader::deliver()
{
    InputMediaStreamObject* target;
    Outcome outcome;
    {
        ScopedLock hold(m_lock);
        m_updatePosted = false;
        if (!m_owner)
            return;
        target = m_owner;
        if (m_errorPending) {
            m_errorPending = m_progressPending = m_completePending = false;
            outcome.error = true;
        } else {
            if (m_progressPending) {
                m_progressPending = false;
                outcome.progress = m_consumed != m_loaded || m_completePending;
                outcome.loaded = m_loaded;
                outcome.total = m_total;
            }
            if (m_completePending) {
                m_completePending = false;
                m_idle = true;
                outcome.complete = true;
            }
            if (m_closed) {
                m_closed = false;
                m_idle = true;
                outcome.close = true;
            }
        }
    }
    dispatch(target, outcome);
    {
        ScopedLock hold(m_lock);
        if (m_loaderWaiting)
            m_lock.notifyAll();
        if (outcome.error) {
            m_hold.reset();
            m_idle = true;
            m_closeRequested = true;
        } else {
            keepAlive();
        }
    }
    // The stream forgets a reader that failed; its reads then raise 2029.
    if (outcome.error && m_owner) {
        m_owner->forgetReader(this);
        detach();
    }
}

void InputMediaStreamReader::dispatch(InputMediaStreamObject* target, const Outcome& outcome)
{
    razuvez::VmCore* core = target->toplevel()->core();
    auto type = [core](const char* name) { return core->internCString(name); };
    if (outcome.error)
        EventRaising::dispatchIOErrorEventWithUrl(target, type("ioError"), false, false, kErrStream, nullptr);
    if (outcome.progress)
        EventRaising::dispatchProgressEvent(target, type("progress"), false, false, outcome.loaded, outcome.total);
    if (outcome.complete)
        EventRaising::dispatchSimpleEvent(target, type("complete"), false, false);
    if (outcome.close)
        EventRaising::dispatchSimpleEvent(target, type("close"), false, false);
}

void InputMediaStreamReader::onPlayerGone()
{
    if (m_owner)
        m_owner->forgetReader(this);
    detach();
}

void InputMediaStreamReader::waitForStop(int32_t, int32_t)
{
    ScopedLock hold(m_lock);
    m_closeRequested = true;
    m_lock.notifyAll();
}

// ---- Updates --------------------------------------------------------------------------------

// Posting goes through the task list, whose lock the player's thread may
// hold while it takes this reader's (a purge deleting it): the update
// leaves once the lock is let go.
void InputMediaStreamReader::postUpdate()
{
    if (m_updatePosted)
        return;
    m_updatePosted = true;
    m_updateDue = true;
}

void InputMediaStreamReader::sendDueUpdate()
{
    {
        ScopedLock hold(m_lock);
        if (!m_updateDue)
            return;
        m_updateDue = false;
    }
    post(new MediaStreamUpdate);
}

// ---- The loader -----------------------------------------------------------------------------

void InputMediaStreamReader::threadMain(host::TSafeThread&, void* self)
{
    auto* reader = static_cast<InputMediaStreamReader*>(self);
    reader->run();
    // The last touch: a cancelled reader may be deleted at once after it.
    reader->setRunning(false);
}

void InputMediaStreamReader::run()
{
    // Outside the lock: the encoding takes its time.
    const bool made = m_source && m_source->load();
    {
        ScopedLock hold(m_lock);
        if (!made) {
            m_errorPending = true;
            postUpdate();
        } else {
            m_total = m_source->availableSize();
            // The hold is let go at the next delivery, on the player's thread.
            m_loaderStarted = false;
            // No bytes leave no step to take: the stream is complete at once.
            if (m_total == 0) {
                m_completePending = true;
                postUpdate();
            }
        }
    }
    sendDueUpdate();
    if (made && total() > 0)
        stepThrough();
    ScopedLock hold(m_lock);
    m_looping = false;
    m_loaderFinished = true;
}

void InputMediaStreamReader::stepThrough()
{
    int32_t retries = 0;
    for (bool done = false; !done;) {
        bool retry = false;
        {
            ScopedLock hold(m_lock);
            if (m_closeRequested) {
                m_closeRequested = false;
                m_closed = true;
                postUpdate();
                done = true;
            } else if (m_progressPending) {
                // The player has not taken the last step yet.
                if (retries < kRetriesBeforeWait) {
                    ++retries;
                    retry = true;
                } else {
                    m_loaderWaiting = true;
                    ++m_waits;
                    m_lock.wait();
                    m_loaderWaiting = false;
                }
            } else {
                m_progressPending = true;
                m_loaded = uint32_t(std::min<uint64_t>(uint64_t(m_loaded) + kStepBytes, m_total));
                if (m_loaded >= m_total) {
                    m_completePending = true;
                    done = true;
                }
                postUpdate();
                retries = 0;
            }
        }
        sendDueUpdate();
        if (retry)
            std::this_thread::yield();
    }
}

} // namespace coreplayer::api
